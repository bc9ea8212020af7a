/*
 * Runs two gate stretchers, two clock dividers and a four-input join on each control tick.
 * SetParam routes the paired A/B and C/D parameters to array elements 0 and 1, converting lengths
 * in seconds to milliseconds, which the stretchers count down as control ticks. ControlTick
 * publishes the previous tick's gates and then refills every pending output from its processor.
 */
#include "modules/tools/GateTools.h"

#include <algorithm>
#include <cmath>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/SaturatingCast.h"

namespace {

// Texts for divider values 0 to 7, shown one higher because a divider of n passes every (n + 1)-th
// rise.
const char* const kDividerTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8"};

} // namespace

double GateTools::Stretcher::Tick()
{
    if (!gate)
        return 0.0; // unconnected: the count stays frozen
    // Any rise reloads the count, even while the gate is still stretched, so a retrigger restarts
    // the full length.
    if (GateRises(gate, last)) {
        double n = lengthMs;
        // Example: length 0.1 s (100 ms), depth 0.5 s and mod 0.5 give 0.5 x 500 + 100 = 350
        // ticks. Results below 0 clamp to 0 and above 5000 to 5000; without mod the length is used
        // as set.
        if (mod)
            n = std::clamp(depthMs * *mod + lengthMs, 0.0, kMaxLengthMs);
        count = SaturatingInt32(n); // NaN gives 0: a one-block pulse
        return 1.0;
    }
    // The output is high on the rise tick and for count more ticks, so 100 ms gives 101 high
    // ticks.
    if (count > 0) {
        --count;
        return 1.0;
    }
    return 0.0;
}

double GateTools::Divider::Tick()
{
    if (!GateRises(clock, last))
        return 0.0;
    // Example with divider 2: after a reset to count 2, rises 1 and 2 drop the count to 1 and 0,
    // and rise 3 takes it to -1, pulses and reloads 2, so every third rise passes. Divider 0
    // passes every rise.
    if (--count < 0) {
        count = divider;
        return 1.0;
    }
    return 0.0;
}

void GateTools::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kGateA:
    case kGateB:
        // The comparison picks element 1 for a B parameter and 0 for A.
        mStretchers[idx == kGateB].gate = ResolveInput(value, kSignalGate);
        break;
    case kLengthA:
    case kLengthB:
        // Lengths arrive in seconds and are stored in milliseconds, the unit the stretcher's
        // per-tick count uses.
        mStretchers[idx == kLengthB].lengthMs = value * 1000.0;
        break;
    case kDepthA:
    case kDepthB:
        mStretchers[idx == kDepthB].depthMs = value * 1000.0;
        break;
    case kModA:
    case kModB:
        mStretchers[idx == kModB].mod = ResolveInput(value, kSignalMod);
        break;
    case kClockC:
    case kClockD:
        mDividers[idx == kClockD].clock = ResolveInput(value, kSignalGate);
        break;
    case kDividerC:
    case kDividerD: {
        // Setting a divider restarts its count.
        Divider& d = mDividers[idx == kDividerD];
        // Clamped to 0..7, the range of the eight menu entries.
        d.divider = std::clamp<std::int32_t>(SaturatingInt32(std::floor(value)), 0, 7);
        d.count = d.divider;
        break;
    }
    case kJoin1:
    case kJoin2:
    case kJoin3:
    case kJoin4:
        mJoin[idx - kJoin1] = ResolveInput(value, kSignalGate);
        break;
    default:
        break;
    }
}

void GateTools::ControlTick(bool /*sounding*/)
{
    PublishGate();
    mGatePending[kGateOutA] = mStretchers[0].Tick();
    mGatePending[kGateOutB] = mStretchers[1].Tick();
    mGatePending[kClockDivC] = mDividers[0].Tick();
    mGatePending[kClockDivD] = mDividers[1].Tick();
    // The join adds instead of taking the maximum, so two high gates give 2.
    double join = 0.0;
    for (const double* in : mJoin)
        join += Read(in);
    mGatePending[kClockJoinE] = join;
}

void DescribeGateTools(ModuleDescriptor& d)
{
    using enum GateTools::Param;
    d.gateOutputs = GateTools::kGateCount;
    d.paramsUsed = kParamCount;
    d.gateOutputNames = {"Gate A", "Gate B", "Clock Div C", "Clock Div D", "Clock Join E"};
    d.SetPortParams(kSignalMod, {kModA, kModB});
    d.SetPortParams(kSignalGate, {kGateA, kGateB, kClockC, kClockD, kJoin1, kJoin2, kJoin3, kJoin4});
}

void SetUpGateToolsParams(int firstParam, ModuleHost& host)
{
    using enum GateTools::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // Relies on each stretcher's parameters being consecutive: gate, then length at +1, depth at
    // +2 and mod at +3.
    for (unsigned k : {kGateA, kGateB}) {
        b.Selector(k);
        b.Double(k + 1, 0.1, 0.0, 5.0, 0.01, 4.0); // length, seconds
        b.Double(k + 2, 0.0, -1.0, 1.0, 0.01);     // length modulation depth, seconds
        b.Selector(k + 3);
    }
    b.Selector(kClockC);
    b.Enum(kDividerC, 7, 8, kDividerTexts);
    b.Selector(kClockD);
    b.Enum(kDividerD, 7, 8, kDividerTexts);
    for (unsigned k = kJoin1; k <= kJoin4; ++k)
        b.Selector(k);
}
