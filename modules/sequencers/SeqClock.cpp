/*
 * Drives the sequencers from one control-rate module: an internal clock that pulses while running,
 * two gate switches, a summing join and two threshold comparators, all writing one-tick values
 * into the pending gate outputs. The run and switch states can be set both by their parameters and
 * by gate inputs through FollowToggle. FollowToggle changes them only on an edge, so whichever of
 * the two acts last wins. UpdateDisplay mirrors those states and the comparators' outputs on LEDs.
 */
#include "modules/sequencers/SeqClock.h"

#include <algorithm>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"

namespace {

// A gate that toggles a flag: a rise turns it on, a fall turns it off; a
// steady value leaves it, so the matching parameter can set it meanwhile.
// Returns true when it turned the flag on. A NaN reads as 0.
bool FollowToggle(const double* gate, double& last, bool& flag)
{
    if (!gate)
        return false;
    double v = *gate;
    // A NaN after a high value therefore counts as a fall.
    if (v != v)
        v = 0.0;
    bool turnedOn = false;
    // A rise while the flag is already on, for example after its parameter turned it on, leaves it
    // on and returns false; any fall turns it off.
    if (v > last && !flag)
        flag = turnedOn = true;
    else if (last > v)
        flag = false;
    last = v;
    return turnedOn;
}

} // namespace

void SeqClock::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kRate:
        mClock.SetRate(value);
        break;
    case kRun:
        mRunning = value >= 0.5;
        if (mRunning)
            mClock.SetCounter(0); // the next tick clocks
        break;
    case kSwitch1:
        mSwitch1On = value >= 0.5;
        break;
    case kSwitch2:
        mSwitch2On = value >= 0.5;
        break;
    case kRunGate:
        mRunGate = ResolveInput(value, kSignalGate);
        break;
    case kGateInput1:
        mGateInput1 = ResolveInput(value, kSignalGate);
        break;
    case kSwitch1Gate:
        mSwitch1Gate = ResolveInput(value, kSignalGate);
        break;
    case kGateInput2:
        mGateInput2 = ResolveInput(value, kSignalGate);
        break;
    case kSwitch2Gate:
        mSwitch2Gate = ResolveInput(value, kSignalGate);
        break;
    case kJoin1:
    case kJoin2:
    case kJoin3:
        // Relies on kJoin1 to kJoin3 being consecutive, which gives indices 0..2.
        mJoin[idx - kJoin1] = ResolveInput(value, kSignalGate);
        break;
    case kComparatorA:
        mComparatorA = ResolveInput(value, kSignalMod);
        break;
    case kComparatorB:
        mComparatorB = ResolveInput(value, kSignalMod);
        break;
    case kThresholdA:
        mThresholdA = value;
        break;
    case kThresholdB:
        mThresholdB = value;
        break;
    default:
        break;
    }
}

void SeqClock::ControlTick(bool /*sounding*/)
{
    PublishGate();
    std::fill(mGatePending.begin(), mGatePending.end(), 0.0);

    // A rise on the run gate restarts the clock so that it pulses at once, as the run parameter
    // does.
    if (FollowToggle(mRunGate, mLastRunGate, mRunning))
        mClock.SetCounter(0);
    // Stopping leaves the countdown where it is.
    if (mRunning && mClock.Countdown())
        mGatePending[kGateClock] = 1.0;

    // A switch passes its input's value, so the output follows the input while on.
    FollowToggle(mSwitch1Gate, mLastSwitch1Gate, mSwitch1On);
    // While a switch is off, its output stays at the 0 written above.
    if (mGateInput1 && mSwitch1On)
        mGatePending[kGateSwitch1] = *mGateInput1;
    FollowToggle(mSwitch2Gate, mLastSwitch2Gate, mSwitch2On);
    if (mGateInput2 && mSwitch2On)
        mGatePending[kGateSwitch2] = *mGateInput2;

    double join = 0.0; // a sum, not a maximum
    for (const double* in : mJoin)
        join += Read(in);
    // Example: two joined gates at 1 and one at 0 give 2.
    mGatePending[kGateJoin] = join;

    // An unpatched comparator gives 0; a patched one gives 1 when its control value is at or above
    // its threshold, as 0.2 is against 0.0.
    mGatePending[kGateM2GA] = mComparatorA && *mComparatorA >= mThresholdA ? 1.0 : 0.0;
    mGatePending[kGateM2GB] = mComparatorB && *mComparatorB >= mThresholdB ? 1.0 : 0.0;
}

void SeqClock::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kDisplayCount)
        return;
    // The clock LED follows the clock's own LED state only while running.
    display->SetHidden(kLedClock, !(mRunning && mClock.LedOn()));
    display->SetHidden(kLedRun, !mRunning);
    display->SetHidden(kLedSwitch1, !mSwitch1On);
    display->SetHidden(kLedSwitch2, !mSwitch2On);
    // The comparator LEDs show the values computed at the last control tick.
    display->SetHidden(kLedM2GA, !(mGatePending[kGateM2GA] >= 0.5));
    display->SetHidden(kLedM2GB, !(mGatePending[kGateM2GB] >= 0.5));
}

void DescribeSeqClock(ModuleDescriptor& d)
{
    using enum SeqClock::Param;
    d.gateOutputs = SeqClock::kGateCount;
    d.paramsUsed = kParamCount;
    std::strcpy(d.gateLetters, "CSsJAB");
    d.gateOutputNames = {"Clock", "Switch 1", "Switch 2", "Join", "M2G A", "M2G B"};
    d.SetPortParams(kSignalMod, {kComparatorA, kComparatorB});
    d.SetPortParams(kSignalGate,
                    {kRunGate, kGateInput1, kSwitch1Gate, kGateInput2, kSwitch2Gate, kJoin1, kJoin2, kJoin3});
}

void SetUpSeqClockParams(int firstParam, ModuleHost& host)
{
    using enum SeqClock::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kRate, 5.5, 0.001, 100.0, 0.01, 4.0);
    b.Bool(kRun, false);
    b.Selector(kRunGate);
    b.Selector(kGateInput1);
    b.Bool(kSwitch1, false);
    b.Selector(kSwitch1Gate);
    b.Selector(kGateInput2);
    b.Bool(kSwitch2, false);
    b.Selector(kSwitch2Gate);
    // Relies on the parameters from kJoin1 to kComparatorB being consecutive, so this loop makes
    // the three join selectors and the two comparator selectors.
    for (unsigned i = kJoin1; i <= kComparatorB; ++i)
        b.Selector(i);
    b.Double(kThresholdA, 0.0, -1.0, 1.0, 0.01);
    b.Double(kThresholdB, 0.0, -1.0, 1.0, 0.01);
}
