#include "dsp/ZdfLowPass4.h"

#include <cmath>
#include <numbers>

namespace {

// Far above any cutoff in use; there a stage is all but a plain pass-through,
// and an infinite cutoff would make G = inf / inf.
constexpr double kMaxG0 = 1e9;

// A NaN or an infinity would stay in the loop for good: it restarts from 0.
inline double Guard(double v, double offset)
{
    return std::isfinite(v) ? v + offset : 0.0;
}

} // namespace

void ZdfLowPass4::SetCoefficients(double cutoff, double resonance, double sampleRate)
{
    double g0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
    if (!(g0 >= 0.0))
        g0 = 0.0; // negative or NaN: cutoff 0, the stages hold their states
    else if (g0 > kMaxG0)
        g0 = kMaxG0;
    // Negative feedback values could make 1 + k G4 vanish.
    if (!(resonance >= 0.0) || !std::isfinite(resonance))
        resonance = 0.0;

    c0 = (g0 - 2.0) / (g0 + 2.0);
    G = g0 / (g0 + 2.0);
    G4 = G * G * G * G;
    k = 3.9 * resonance;
    norm = 1.0 / (1.0 + k * G4);
    offset = 1e-13;
}

double ZdfLowPass4::Process(double x)
{
    x = Guard(x, offset);
    s1 = Guard(s1, offset);
    s2 = Guard(s2, offset);
    s3 = Guard(s3, offset);
    s4 = Guard(s4, offset);
    offset = -offset;

    // The output of the whole loop, solved for the current input. Without
    // feedback (every caller so far) the stage input does not wait for it,
    // which keeps the solve off the sample-to-sample dependency chain.
    const double y = (G * (G * (G * s1 + s2) + s3) + s4 + G4 * x) * norm;
    const double u = k == 0.0 ? x * G : (x - k * y) * G;

    const double y1 = s1 + u;
    s1 = u - c0 * y1;
    const double y2 = s2 + G * y1;
    s2 = G * y1 - c0 * y2;
    const double y3 = s3 + G * y2;
    s3 = G * y2 - c0 * y3;
    const double y4 = s4 + G * y3;
    s4 = G * y3 - c0 * y4;
    return y;
}
