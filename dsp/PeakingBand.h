// Peaking equalizer band: a bilinear second-order section one octave wide
// (the width corrected for the frequency warping) with a gain in decibels.
// The equalizers hold them in arrays, one per band and channel.
#pragma once

#include <numbers>

struct PeakingBand {
    // Centre angles are kept inside these bounds (radians per sample): the
    // width term divides by sin w, which vanishes at 0 and at half the rate.
    // The top bound only acts on bands at 95 % of half the rate or above.
    static constexpr double kMinAngle = 1e-6;
    static constexpr double kMaxAngle = 0.95 * std::numbers::pi;
    // Gains beyond this many decibels either way would overflow the coefficients.
    static constexpr double kMaxGainDb = 200.0;

    double alpha = 0.0; // width term of the current frequency
    double cosW = 1.0;  // cosine of the centre angle
    double A = 1.0;     // 10^(dB / 40)
    double a1 = 0.0, a2 = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0; // a new band passes its input unchanged
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double offset = 1e-13; // anti-denormal offset, its sign flipped every sample

    // Sets the centre frequency with the current gain; restarts the offset.
    void SetFrequency(double hz, double sampleRate);
    // Sets the gain with the current frequency; a NaN gain counts as 0 dB.
    void SetGain(double dB);

    double Process(double x);

private:
    void UpdateCoefficients();
};
