/*
 * Runs a step machine from rising edges of the clock and reset gates once per control tick and
 * turns its events into one-tick gate pulses. It also pulses each of the four lines whose pattern
 * bit for the current step is set. SetParam passes the divider, loop switch and step count to the
 * machine and stores the four patterns. UpdateDisplay lights the current step.
 */
#include "modules/sequencers/BeatSeq.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/SaturatingCast.h"
#include "modules/sequencers/StepOutputs.h"

void BeatSeq::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kClock:
        mClock = ResolveInput(value, kSignalGate);
        break;
    case kDivider:
        // Floored and then saturated to the int32 range before the machine sees it.
        mMachine.SetDivider(SaturatingInt32(std::floor(value)));
        break;
    case kReset:
        mReset = ResolveInput(value, kSignalGate);
        break;
    case kLoop:
        mMachine.SetLoop(value >= 0.5);
        break;
    case kSteps:
        mMachine.SetLastStep(SaturatingInt32(value));
        break;
    default:
        // Bits above 15 (the range ends at 65536) are ignored.
        if (idx >= kPatternA && idx < kParamCount) {
            // Negative values become 0 and only the low 16 bits are kept: 5 (binary 101) pulses at
            // steps 0 and 2, and 65536 gives an empty pattern.
            const std::int32_t m = std::max<std::int32_t>(SaturatingInt32(std::floor(value)), 0);
            mLines[idx - kPatternA] = static_cast<std::uint16_t>(m & 0xFFFF);
        }
        break;
    }
}

void BeatSeq::ControlTick(bool /*sounding*/)
{
    PublishGate();
    // Cleared after publishing, so each gate set below lasts a single control tick.
    std::fill(mGatePending.begin(), mGatePending.end(), 0.0);

    // Both edges are detected first and then handed to the machine together in one Tick.
    const bool resetRise = GateRises(mReset, mLastReset);
    const bool clockRise = GateRises(mClock, mLastClock); // no clock input: nothing steps
    const unsigned events = mMachine.Tick(resetRise, clockRise);
    static constexpr StepEventGate kEventGates[] = {{StepMachine::kClock, kGateClock},
                                                    {StepMachine::kClockDiv, kGateClockDiv},
                                                    {StepMachine::kClockLink, kGateClockLink},
                                                    {StepMachine::kReset, kGateReset},
                                                    {StepMachine::kStop, kGateStop}};
    PulseStepEvents(events, kEventGates, mGatePending);
    // The lines of the new step, or of the held last step at every divided
    // clock after the end without loop.
    if (events & (StepMachine::kNewStep | StepMachine::kStepped)) {
        const unsigned bit = 1u << mMachine.CurrentStep();
        for (int l = 0; l < kLines; ++l)
            if (mLines[l] & bit)
                mGatePending[static_cast<std::size_t>(kGateLineA + l)] = 1.0;
    }
}

void BeatSeq::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    // Nothing is drawn unless the host gives this slot a display with exactly kDisplayCount
    // elements.
    if (!display || display->Count() != kDisplayCount)
        return;
    ShowCurrentStep(*display, 0, kMaxSteps, mMachine.CurrentStep());
}

void DescribeBeatSeq(ModuleDescriptor& d)
{
    using enum BeatSeq::Param;
    d.gateOutputs = BeatSeq::kGateCount;
    d.paramsUsed = kParamCount;
    std::strcpy(d.gateLetters, "CDLRSabcd");
    d.gateOutputNames = {"Clock", "Clock Div", "Clock Link", "Reset", "Stop", "Line A", "Line B", "Line C", "Line D"};
    d.SetPortParams(kSignalGate, {kClock, kReset});
}

void SetUpBeatSeqParams(int firstParam, ModuleHost& host)
{
    using enum BeatSeq::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kClock);
    b.Enum(kDivider, 0, BeatSeq::kMaxSteps, kStepNumberTexts);
    b.Selector(kReset);
    b.Bool(kLoop, true);
    // The default is kMaxSteps - 1 as the last step, so every step plays.
    b.Enum(kSteps, BeatSeq::kMaxSteps - 1, BeatSeq::kMaxSteps, kStepNumberTexts);
    for (unsigned l = kPatternA; l < BeatSeq::kParamCount; ++l)
        b.Integer(l, 0.0, 0.0, 65536.0);
}
