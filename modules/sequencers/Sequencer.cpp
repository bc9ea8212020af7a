/*
 * Steps through stored control values on rising clock edges. Once per control tick, a step machine
 * takes the reset and clock edges, its events become one-tick gate pulses, and a new step pulses
 * its own step gate. The control output carries that step's value or, once stopped, the stop
 * input. SetParam passes loop and step count to the machine and stores the values; UpdateDisplay
 * lights the current step.
 */
#include "modules/sequencers/Sequencer.h"

#include <algorithm>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/SaturatingCast.h"
#include "modules/sequencers/StepOutputs.h"

void Sequencer::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kClock:
        mClock = ResolveInput(value, kSignalGate);
        break;
    case kReset:
        mReset = ResolveInput(value, kSignalGate);
        break;
    case kLoop:
        mMachine.SetLoop(value >= 0.5);
        break;
    case kStopInput:
        mStopInput = ResolveInput(value, kSignalMod);
        break;
    case kSteps:
        mMachine.SetLastStep(SaturatingInt32(value));
        break;
    default:
        if (idx >= kValue1 && idx < kParamCount)
            mValues[idx - kValue1] = value;
        break;
    }
}

void Sequencer::ControlTick(bool /*sounding*/)
{
    // A voice's sequencer runs while the voice is silent too.
    PublishMod();
    PublishGate();
    // Cleared after publishing, so each gate written below is a one-tick pulse.
    std::fill(mGatePending.begin(), mGatePending.end(), 0.0);

    const bool resetRise = GateRises(mReset, mLastReset);
    const bool clockRise = GateRises(mClock, mLastClock); // no clock input: nothing steps
    const unsigned events = mMachine.Tick(resetRise, clockRise);
    const std::int32_t step = mMachine.CurrentStep();
    static constexpr StepEventGate kEventGates[] = {{StepMachine::kClock, kGateClock},
                                                    {StepMachine::kClockLink, kGateClockLink},
                                                    {StepMachine::kReset, kGateReset},
                                                    {StepMachine::kStop, kGateStop}};
    PulseStepEvents(events, kEventGates, mGatePending);
    if (events & StepMachine::kNewStep)
        mGatePending[static_cast<std::size_t>(kGateStep1 + step)] = 1.0;

    // Every tick, so that turning a step's knob changes the output at once.
    mModPending[0] = mStopInput && mMachine.Stopped() ? *mStopInput : mValues[step];
}

void Sequencer::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    // Nothing is drawn unless the host gives this slot a display with exactly kDisplayCount
    // elements.
    if (!display || display->Count() != kDisplayCount)
        return;
    ShowCurrentStep(*display, 0, kMaxSteps, mMachine.CurrentStep());
}

void DescribeSequencer(ModuleDescriptor& d)
{
    using enum Sequencer::Param;
    d.modOutputs = 1;
    d.gateOutputs = Sequencer::kGateCount;
    d.paramsUsed = kParamCount;
    std::strcpy(d.gateLetters, "CLRS12345678");
    d.gateOutputNames = {"Clock",  "Clock Link", "Reset",  "Stop",   "Step 1", "Step 2",
                         "Step 3", "Step 4",     "Step 5", "Step 6", "Step 7", "Step 8"};
    d.SetPortParams(kSignalMod, {kStopInput});
    d.SetPortParams(kSignalGate, {kClock, kReset});
}

void SetUpSequencerParams(int firstParam, ModuleHost& host)
{
    using enum Sequencer::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kClock);
    b.Selector(kReset);
    b.Bool(kLoop, true);
    b.Selector(kStopInput);
    // The default is kMaxSteps - 1 as the last step, so every step plays.
    b.Enum(kSteps, Sequencer::kMaxSteps - 1, Sequencer::kMaxSteps, kStepNumberTexts);
    // Shown x 12 (semitones at a pitch depth of one octave per unit), in steps of 0.001 there.
    for (unsigned i = kValue1; i < Sequencer::kParamCount; ++i)
        b.Double(i, 0.0, -1.0, 1.0, 1.0 / 12000.0, 1.0, DisplayTimes12);
}
