/*
 * Passes one control signal per control tick: after the shared step machine has run, it passes the
 * current step's input, or the stop input when PassesStopInput says so.
 */
#include "modules/sequencers/SeqSwitch.h"

#include "core/Constants.h"

SeqSwitch::SeqSwitch(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
    : StepSwitch(desc, voice, host, kSignalMod)
{
}

void SeqSwitch::ControlTick(bool /*sounding*/)
{
    PublishMod();
    RunMachine();
    if (PassesStopInput())
        mModPending[0] = *mStopInput;
    else
        mModPending[0] = Read(mInputs[mMachine.CurrentStep()]);
}

void DescribeSeqSwitch(ModuleDescriptor& desc)
{
    DescribeStepSwitch(desc, kSignalMod);
}

void SetUpSeqSwitchParams(int firstParam, ModuleHost& host)
{
    SetUpStepSwitchParams(firstParam, host);
}
