/*
 * Provides two second-order lag filters and two scaled adders for control signals. SetParam
 * resolves the inputs and recomputes a lag's coefficients when its rate changes; the filter
 * history is kept, so a rate change needs no reset. ControlTick publishes the previous outputs,
 * steps each connected lag once with its input, and forms each adder from its connected inputs
 * times their levels.
 */
#include "modules/tools/LAGAdder.h"

#include <cmath>
#include <numbers>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

void LAGAdder::Lag::SetRate(double rate)
{
    // Rate 0 gives w = pi/2, the widest lag. Rate 0.5 gives (0.5)^6 pi/2, about 0.0245 rad. Rate 1
    // gives w = 0, where b0 and b1 both become 0.
    const double w = std::pow(1.0 - rate, 6.0) * (std::numbers::pi / 2.0);
    const double c = std::cos(w);
    const double s = std::sin(w) / std::numbers::sqrt2;
    // Worked at rate 0: c = 0, s = 0.7071 and d = 0.5858, so b1 = 0.5858, b0 = 0.2929, c1 = 0 and
    // c2 = -0.1716. For any w with cos w below 1, (2 b0 + b1) equals (1 - c1 - c2), so the DC gain
    // is 1 and a steady input is reached unchanged.
    const double d = 1.0 / (1.0 + s);
    b1 = (1.0 - c) * d;
    // b0 also weights x2, since Step applies it to u + x2.
    b0 = b1 / 2.0;
    c1 = 2.0 * c * d;
    c2 = (s - 1.0) * d;
}

double LAGAdder::Lag::Step(double u)
{
    if (!std::isfinite(u))
        u = 0.0; // a non-finite input would stay in the recursion for good
    // y = b0 u + b1 x1 + b0 x2 + c1 y1 + c2 y2; the history shifts only after a finite result.
    double y = b0 * (u + x2) + b1 * x1 + c1 * y1 + c2 * y2;
    if (!std::isfinite(y)) {
        // Coefficients off their range can still run away: start again.
        x1 = x2 = y1 = y2 = 0.0;
        return 0.0;
    }
    x2 = x1;
    x1 = u;
    y2 = y1;
    y1 = y;
    return y;
}

// Levels are stored as given. A rate goes straight to SetRate, which changes only the
// coefficients, so the filter continues from its stored history.
void LAGAdder::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLagInputA:
        mInputA = ResolveInput(value, kSignalMod);
        break;
    case kLagRateA:
        mLags[0].SetRate(value);
        break;
    case kLagInputB:
        mInputB = ResolveInput(value, kSignalMod);
        break;
    case kLagRateB:
        mLags[1].SetRate(value);
        break;
    case kInputC1:
        mInputC1 = ResolveInput(value, kSignalMod);
        break;
    case kLevelC1:
        mLevelC1 = value;
        break;
    case kInputC2:
        mInputC2 = ResolveInput(value, kSignalMod);
        break;
    case kLevelC2:
        mLevelC2 = value;
        break;
    case kInputD1:
        mInputD1 = ResolveInput(value, kSignalMod);
        break;
    case kLevelD1:
        mLevelD1 = value;
        break;
    case kInputD2:
        mInputD2 = ResolveInput(value, kSignalMod);
        break;
    case kLevelD2:
        mLevelD2 = value;
        break;
    default:
        break;
    }
}

void LAGAdder::ControlTick(bool /*sounding*/)
{
    PublishMod();
    // An unconnected lag outputs 0 and keeps its state for when it is
    // connected again.
    mModPending[0] = mInputA ? mLags[0].Step(*mInputA) : 0.0;
    mModPending[1] = mInputB ? mLags[1].Step(*mInputB) : 0.0;
    // Each adder sums level times input over its connected inputs, so with none connected, or at
    // the default level 0, it outputs 0.
    double c = 0.0, d = 0.0;
    if (mInputC1)
        c += mLevelC1 * *mInputC1;
    if (mInputC2)
        c += mLevelC2 * *mInputC2;
    if (mInputD1)
        d += mLevelD1 * *mInputD1;
    if (mInputD2)
        d += mLevelD2 * *mInputD2;
    mModPending[2] = c;
    mModPending[3] = d;
}

void DescribeLAGAdder(ModuleDescriptor& d)
{
    using enum LAGAdder::Param;
    d.modOutputs = 4;
    d.paramsUsed = kParamCount;
    d.modOutputNames = {"LAG A", "LAG B", "Adder C", "Adder D"};
    // Ports are listed as A, B, C1, D1, C2, D2, which is not the parameter order.
    d.SetPortParams(kSignalMod, {kLagInputA, kLagInputB, kInputC1, kInputD1, kInputC2, kInputD2});
}

void SetUpLAGAdderParams(int firstParam, ModuleHost& host)
{
    using enum LAGAdder::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kLagInputA);
    // Rates default to 0, the widest lag; levels default to 0 within -1..1.
    b.Double(kLagRateA, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kLagInputB);
    b.Double(kLagRateB, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kInputC1);
    b.Double(kLevelC1, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kInputC2);
    b.Double(kLevelC2, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kInputD1);
    b.Double(kLevelD1, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kInputD2);
    b.Double(kLevelD2, 0.0, -1.0, 1.0, 0.01);
}
