// Four-pole low-pass: four bilinear one-pole stages (no prewarping) in
// series, with feedback from the last stage to the input solved without a
// unit delay. A small record shared by the FM input filter, the sample player
// and the saturator.
#pragma once

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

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
    [[gnu::always_inline]] double Process(double x)
    {
        // The output of the whole loop, solved for the current input. Without
        // feedback (every caller so far) the stage input does not wait for it,
        // which keeps the solve off the sample-to-sample dependency chain.
        const double y = OffsetAndSolve(x) * norm;
        RunStages(k == 0.0 ? x * G : (x - k * y) * G);
        return y;
    }

    // Process for a record whose resonance is 0 (k = 0, norm = 1): the same
    // values with neither the feedback test nor the product with norm.
    [[gnu::always_inline]] double ProcessNoFeedback(double x)
    {
        const double y = OffsetAndSolve(x);
        RunStages(x * G);
        return y;
    }

private:
    // The input and the states with the offset added, the offset's sign
    // flipped, and the loop's output before the feedback's normaliser. A value
    // that is not finite becomes 0 instead of taking the offset; it makes the
    // output not finite (G is finite), so the output's test finds it. Finite
    // values whose output overflows are solved again the guarded way, which
    // gives them the same values.
    [[gnu::always_inline]] double OffsetAndSolve(double& x)
    {
        const double a = x + offset, a1 = s1 + offset, a2 = s2 + offset, a3 = s3 + offset, a4 = s4 + offset;
        double y = Solve(a, a1, a2, a3, a4);
        if (IsFinite(y)) [[likely]] {
            x = a;
            s1 = a1;
            s2 = a2;
            s3 = a3;
            s4 = a4;
        } else {
            // A compiler-only fence: the values are read again here, so the
            // usual path need not hold the ones it replaced in registers.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            x = Guard(x, offset);
            s1 = Guard(s1, offset);
            s2 = Guard(s2, offset);
            s3 = Guard(s3, offset);
            s4 = Guard(s4, offset);
            y = Solve(x, s1, s2, s3, s4);
        }
        offset = -offset;
        return y;
    }

    // The loop's output for input x and states a1..a4, before the feedback's
    // normaliser.
    [[gnu::always_inline]] double Solve(double x, double a1, double a2, double a3, double a4) const
    {
        return G * (G * (G * a1 + a2) + a3) + a4 + G4 * x;
    }

    // The four stages' states moved on by stage input u.
    [[gnu::always_inline]] void RunStages(double u)
    {
        const double y1 = s1 + u;
        s1 = u - c0 * y1;
        const double y2 = s2 + G * y1;
        s2 = G * y1 - c0 * y2;
        const double y3 = s3 + G * y2;
        s3 = G * y2 - c0 * y3;
        const double y4 = s4 + G * y3;
        s4 = G * y3 - c0 * y4;
    }

    // Not an infinity or NaN (their exponent bits are all set); tested on the
    // integer side, away from the floating-point units the stages keep busy.
    static bool IsFinite(double v)
    {
        constexpr std::uint64_t kExponent = 0x7FF0000000000000u;
        return (std::bit_cast<std::uint64_t>(v) & kExponent) != kExponent;
    }

    // A NaN or an infinity would stay in the loop for good: it restarts from 0.
    static double Guard(double v, double offset) { return std::isfinite(v) ? v + offset : 0.0; }
};
