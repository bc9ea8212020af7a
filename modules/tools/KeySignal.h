// Keyboard split of eight audio signals with their sum (type 55), per sample.
#pragma once

#include "modules/tools/KeyBase.h"

class KeySignal : public KeyBase {
public:
    KeySignal(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void ProcessSample() override;
};

void DescribeKeySignal(ModuleDescriptor& desc);
