#include "dsp/ZdfLowPass4.h"

#include <cmath>
#include <numbers>

namespace {

// Far above any cutoff in use; there a stage is all but a plain pass-through,
// and an infinite cutoff would make G = inf / inf.
constexpr double kMaxG0 = 1e9;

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
