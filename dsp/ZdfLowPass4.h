// Four-pole low-pass: four bilinear one-pole stages (no prewarping) in
// series, with feedback from the last stage to the input solved without a
// unit delay. A small record shared by the FM input filter, the sample player
// and the saturator.
#pragma once

#include <cmath>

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

    // One sample. Inline: it runs once a sample in its callers' loops.
    double Process(double x)
    {
        // v - v is 0 for a finite v and NaN otherwise: one test for the
        // usual case of all finite, the guard of each value only when not.
        if ((x - x) + (s1 - s1) + (s2 - s2) + (s3 - s3) + (s4 - s4) == 0.0) {
            x += offset;
            s1 += offset;
            s2 += offset;
            s3 += offset;
            s4 += offset;
        } else {
            x = Guard(x, offset);
            s1 = Guard(s1, offset);
            s2 = Guard(s2, offset);
            s3 = Guard(s3, offset);
            s4 = Guard(s4, offset);
        }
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

private:
    // A NaN or an infinity would stay in the loop for good: it restarts from 0.
    static double Guard(double v, double offset) { return std::isfinite(v) ? v + offset : 0.0; }
};
