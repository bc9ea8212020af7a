// Clocked step switch of control signals (type 18): passes the current
// step's input, once per control block, and the stop input once ended.
#pragma once

#include "modules/sequencers/StepSwitch.h"

class SeqSwitch : public StepSwitch {
public:
    SeqSwitch(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void ControlTick(bool sounding) override;
};

void DescribeSeqSwitch(ModuleDescriptor& desc);
void SetUpSeqSwitchParams(int firstParam, ModuleHost& host);
