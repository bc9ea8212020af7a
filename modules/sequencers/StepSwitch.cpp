/*
 * Implements the shared engine of the clocked step switches. SetParam resolves the clock, reset,
 * stop and eight step inputs, and forwards rate, divider, loop and step count to the internal
 * StepClock and the StepMachine. Each derived switch calls RunMachine once per control tick.
 * RunMachine publishes the previous tick's gates, picks the external or internal clock, ticks the
 * machine and turns its event bits into gate pulses. UpdateDisplay mirrors the machine's current
 * step and the clock LED, and the describe and set-up functions give both switch types the same
 * outputs, ports and parameter block.
 */
#include "modules/sequencers/StepSwitch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/SaturatingCast.h"
#include "modules/sequencers/StepOutputs.h"

StepSwitch::StepSwitch(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host, int inputKind)
    : Module(desc, voice, host), mInputKind(inputKind)
{
}

// Divider and step count arrive as doubles and are floored and saturated to int32 before the
// machine sees them; loop is on at 0.5 or more. Clock and reset always resolve as gates, while the
// stop and step inputs use the kind given at construction.
void StepSwitch::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kRate:
        mClock.SetRate(value);
        break;
    case kClock:
        mClockInput = ResolveInput(value, kSignalGate);
        break;
    case kDivider:
        mMachine.SetDivider(SaturatingInt32(std::floor(value)));
        break;
    case kReset:
        mResetInput = ResolveInput(value, kSignalGate);
        break;
    case kLoop:
        mMachine.SetLoop(value >= 0.5);
        break;
    case kStopInput:
        mStopInput = ResolveInput(value, mInputKind);
        break;
    case kSteps:
        mMachine.SetLastStep(SaturatingInt32(std::floor(value)));
        break;
    default:
        // Every index from kInput1 up to kParamCount is a step input, so parameter kInput1 + k
        // connects step k; indexes past the block are ignored.
        if (idx >= kInput1 && idx < kParamCount)
            mInputs[idx - kInput1] = ResolveInput(value, mInputKind);
        break;
    }
}

void StepSwitch::RunMachine()
{
    PublishGate(); // also ends the last step's "Step Active"
    // Pending gates are cleared right after publishing, so each pulse set below lasts a single
    // tick.
    std::fill(mGatePending.begin(), mGatePending.end(), 0.0);

    // The internal clock's Rise is queried every tick, even while an external clock drives the
    // machine instead.
    const bool resetRise = GateRises(mResetInput, mLastReset);
    const bool internalRise = mClock.Rise();
    const bool clockRise = mClockInput ? GateRises(mClockInput, mLastClock) : internalRise;
    const unsigned events = mMachine.Tick(resetRise, clockRise);
    // With an external clock, each step holds the clock LED for kExternalLedTicks.
    if (events & StepMachine::kReset)
        mClock.Restart();
    if ((events & StepMachine::kStepped) && mClockInput)
        mClock.Hold(kExternalLedTicks);

    const std::int32_t step = mMachine.CurrentStep();
    static constexpr StepEventGate kEventGates[] = {{StepMachine::kClock, kGateClock},
                                                    {StepMachine::kClockDiv, kGateClockDiv},
                                                    {StepMachine::kClockLink, kGateClockLink},
                                                    {StepMachine::kReset, kGateReset},
                                                    {StepMachine::kStop, kGateStop}};
    PulseStepEvents(events, kEventGates, mGatePending);
    if (events & StepMachine::kNewStep) {
        // The step gate index needs CurrentStep in 0..kMaxSteps-1: step 2 pulses kGateStep1 + 2,
        // the "Step 3" gate. Step Active is 1 only when that step's input is connected.
        mGatePending[static_cast<std::size_t>(kGateStep1 + step)] = 1.0;
        // Published at once, so modules later in this block see it; the next
        // tick's publish clears it.
        PublishGate(kGateStepActive, mInputs[step] ? 1.0 : 0.0);
    }
    mClock.Countdown(); // whether or not the internal clock is in use
}

void StepSwitch::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    // Nothing is drawn without a host, without a display for this slot, or when the display's
    // control count differs from kDisplayCount.
    if (!display || display->Count() != kDisplayCount)
        return;
    ShowCurrentStep(*display, kLedStep1, kMaxSteps, mMachine.CurrentStep());
    display->SetHidden(kLedClock, !mClock.LedOn());
}

void DescribeStepSwitch(ModuleDescriptor& d, int inputKind)
{
    using enum StepSwitch::Param;
    d.gateOutputs = StepSwitch::kGateCount;
    if (inputKind == kSignalAudio) {
        d.audioOutputs = 1;
    } else {
        d.modOutputs = 1;
    }
    d.paramsUsed = kParamCount;
    // Each letter pairs with the gate output name at the same position, from C for Clock to 1
    // through 8 for the step gates, fourteen in all.
    std::strcpy(d.gateLetters, "CDLRSA12345678");
    d.gateOutputNames = {"Clock",  "Clock Div", "Clock Link", "Reset",  "Stop",   "Step Active", "Step 1",
                         "Step 2", "Step 3",    "Step 4",     "Step 5", "Step 6", "Step 7",      "Step 8"};
    // The stop input and the eight step inputs take the switch's own input kind; clock and reset
    // are always gate ports.
    d.SetPortParams(inputKind, {kStopInput, kInput1, kInput1 + 1, kInput1 + 2, kInput1 + 3, kInput1 + 4, kInput1 + 5,
                                kInput1 + 6, kInput1 + 7});
    d.SetPortParams(kSignalGate, {kClock, kReset});
}

void SetUpStepSwitchParams(int firstParam, ModuleHost& host)
{
    using enum StepSwitch::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // Rate defaults to 5.5 within 0.001 to 100; divider and step count are eight-entry menus over
    // the texts "1" to "8".
    b.Double(kRate, 5.5, 0.001, 100.0, 0.01, 4.0);
    b.Selector(kClock);
    b.Enum(kDivider, 7, 8, kStepNumberTexts);
    b.Selector(kReset);
    b.Bool(kLoop, true);
    b.Selector(kStopInput);
    b.Enum(kSteps, 7, 8, kStepNumberTexts);
    // All remaining parameters, from kInput1 up to kParamCount, are input selectors.
    for (unsigned i = kInput1; i < StepSwitch::kParamCount; ++i)
        b.Selector(i);
}
