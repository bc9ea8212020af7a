// Keyboard split of eight gates (type 53): passes each gate's value itself
// (a note-count gate passes its count) while the key is in its range.
#pragma once

#include "modules/tools/KeyBase.h"

class KeyGate : public KeyBase {
public:
    KeyGate(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void ControlTick(bool sounding) override;
};

void DescribeKeyGate(ModuleDescriptor& desc);
