// Four-pole low-pass: four bilinear one-pole stages (no prewarping) in
// series, with feedback from the last stage to the input solved without a
// unit delay. A small record shared by the FM input filter, the sample player
// and the saturator.
#pragma once

struct ZdfLowPass4 {
    double c0 = 0.0;   // (g0 - 2) / (g0 + 2), g0 = 2 pi f / fs
    double G = 0.0;    // g0 / (g0 + 2), the gain of one stage
    double G4 = 0.0;   // G^4
    double k = 0.0;    // feedback, 3.9 x resonance
    double norm = 1.0; // 1 / (1 + k G4)
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
    double offset = 1e-13; // anti-denormal offset, its sign flipped every sample

    // Cutoff and sample rate in Hz, resonance 0 and up. The states are kept so
    // that a cutoff change does not click.
    void SetCoefficients(double cutoff, double resonance, double sampleRate);

    double Process(double x);
};
