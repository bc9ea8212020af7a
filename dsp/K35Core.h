// The K35 two-pole filter: its per-rate table of one-pole gains and one
// channel's three zero-delay-feedback one-pole sections with the asymmetric,
// clipped feedback, in low-pass or high-pass form. The Filter (K35) module
// types compose it with their modulation, key tracking and drive.
#pragma once

#include <cstdint>
#include <numbers>

#include "tuning/Pitch.h"

// Prewarped one-pole gain tan(pi f / rate) by pitch index.
struct K35Table {
    // The tangent's argument stops below pi / 2: at and past it the tangent is
    // infinite or negative and the filter would turn unstable. The bound only
    // acts on cutoffs above 47.5 % of the rate (rates below about 42 kHz).
    static constexpr double kMaxArgument = 0.95 * std::numbers::pi / 2.0;

    explicit K35Table(double rate);
    double sampleRate;
    double t[kPitchMax + 1];
};

class K35Core {
public:
    // Any other mode passes the input through.
    enum Mode : std::int32_t { kBypass = 0, kLowPass = 1, kHighPass = 2 };

    // Takes effect at once; the feedback weights follow at the next
    // SetCoefficients.
    void SetMode(std::int32_t mode) { mMode = mode; }
    std::int32_t GetMode() const { return mMode; }
    // For a one-pole gain g (the table's) and a feedback k: the section gain
    // and normalisation, and the feedback weights of the low-pass or
    // high-pass (kept in the other modes).
    void SetCoefficients(double g, double k);
    double Feedback() const { return mK; }
    // Back to before the first coefficients: no output.
    void Reset();
    // One input sample u through a channel's three section states s (a state
    // made non-finite is cleared, so the filter recovers at the next sample);
    // returns the heard value.
    double Filter(double* s, double u) const;

private:
    std::int32_t mMode = kLowPass;
    double mA0 = 0.0;
    double mG = 1.0;
    double mB2 = 1.0, mB3 = 1.0;
    double mK = 0.01;
};
