#include "dsp/K35Core.h"

#include <algorithm>
#include <cmath>

namespace {

// Trapezoidal one-pole section with gain G: returns the low-pass output and
// advances the state.
inline double OnePole(double& s, double x, double G)
{
    const double v = (x - s) * G;
    const double lp = s + v;
    s = lp + v;
    return lp;
}

} // namespace

K35Table::K35Table(double rate) : sampleRate(rate)
{
    for (int i = 0; i <= kPitchMax; ++i)
        t[i] = std::tan(std::min(PitchToFrequency(i) * 3.141592653589793 / rate, kMaxArgument));
}

void K35Core::SetCoefficients(double g, double k)
{
    const double h = 1.0 / (g + 1.0);
    mK = k;
    mG = g * h;
    mA0 = 1.0 / (k * mG * mG + 1.0 - k * mG);
    if (mMode == kLowPass) {
        mB2 = (k - k * mG) * h;
        mB3 = -h;
    } else if (mMode == kHighPass) {
        mB2 = h;
        mB3 = -mG * h;
    }
}

void K35Core::Reset()
{
    mK = 0.01;
    mB2 = mB3 = 1.0;
    mG = 1.0;
    mA0 = 0.0;
}

double K35Core::Filter(double* s, double u) const
{
    if (mMode != kLowPass && mMode != kHighPass)
        return u;
    const double G = mG;
    // The feedback from the states before this sample's update: positive
    // values are scaled up, then the whole is clipped.
    double f = mB2 * s[1] + mB3 * s[2];
    if (f > 0.0)
        f *= 1.17;
    f = std::clamp(f, -4.0, 4.0);
    double heard;
    if (mMode == kLowPass) {
        const double lp1 = OnePole(s[0], u, G);
        const double y = (lp1 + f) * mA0;
        const double lp2 = OnePole(s[1], y, G);
        OnePole(s[2], mK * lp2, G);
        heard = lp2;
    } else {
        const double hp1 = u - OnePole(s[0], u, G);
        const double y = (hp1 + f) * mA0;
        const double x3 = mK * y;
        const double hp3 = x3 - OnePole(s[2], x3, G);
        OnePole(s[1], hp3, G);
        heard = y;
    }
    if (!std::isfinite(s[0] + s[1] + s[2]))
        s[0] = s[1] = s[2] = 0.0;
    return heard;
}
