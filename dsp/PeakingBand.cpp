/*
 * Clamps the frequency and the gain into ranges the coefficient formulas survive, keeps the term
 * each one derives, and rebuilds all five coefficients from both terms whenever either changes;
 * Process then runs a direct-form biquad on those coefficients.
 */
#include "dsp/PeakingBand.h"

#include <cmath>

namespace {

// ln(2) / 2: the width term for one octave.
constexpr double kHalfLn2 = std::numbers::ln2 / 2.0;

// A NaN or an infinity would stay in the recursion for good: it restarts from 0.
inline double Guard(double v, double offset)
{
    return std::isfinite(v) ? v + offset : 0.0;
}

} // namespace

void PeakingBand::SetFrequency(double hz, double sampleRate)
{
    double w = 2.0 * std::numbers::pi * hz / sampleRate;
    if (!(w >= kMinAngle)) // NaN included
        w = kMinAngle;
    else if (w > kMaxAngle)
        w = kMaxAngle;
    const double s = std::sin(w);
    cosW = std::cos(w);
    // This is the width term for one octave; for small w, sin w ≈ w, so alpha ≈ 0.354 w.
    alpha = s * std::sinh(kHalfLn2 * w / s);
    offset = 1e-13;
    UpdateCoefficients();
}

void PeakingBand::SetGain(double dB)
{
    if (dB != dB)
        dB = 0.0;
    else if (dB > kMaxGainDb)
        dB = kMaxGainDb;
    else if (dB < -kMaxGainDb)
        dB = -kMaxGainDb;
    // For example, +6 dB gives A = 10^0.15 ≈ 1.41.
    A = std::pow(10.0, 0.025 * dB);
    UpdateCoefficients();
}

void PeakingBand::UpdateCoefficients()
{
    // Each coefficient is divided by a0 = 1 + alpha / A, so the recursion in Process needs no a0
    // term.
    const double h = 1.0 / (1.0 + alpha / A);
    b0 = (1.0 + alpha * A) * h;
    b1 = a1 = -2.0 * cosW * h;
    b2 = (1.0 - alpha * A) * h;
    a2 = (1.0 - alpha / A) * h;
}

double PeakingBand::Process(double x)
{
    const double in = Guard(x, offset);
    x1 = Guard(x1, offset);
    x2 = Guard(x2, offset);
    y1 = Guard(y1, offset);
    y2 = Guard(y2, offset);
    const double y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 - offset;
    offset = -offset;
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = y;
    return y;
}
