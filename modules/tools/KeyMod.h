// Keyboard split of eight control signals with their sum (type 54), once per
// control block.
#pragma once

#include "modules/tools/KeyBase.h"

class KeyMod : public KeyBase {
public:
    KeyMod(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void ControlTick(bool sounding) override;
};

void DescribeKeyMod(ModuleDescriptor& desc);
