// The four-stage zero-delay-feedback ladder: its per-rate tables (cutoff
// angle and feedback limit by pitch index) and the coefficients and sample
// step of one channel's four stages with the soft-clipped resonance feedback.
// The Filter (Ladder) module types compose it with their modulation and key
// tracking.
#pragma once

#include <cmath>
#include <cstdint>

#include "tuning/Pitch.h"

// Cutoff frequency in radians per sample and feedback limit, by pitch index.
struct LadderTables {
    explicit LadderTables(double rate);
    double sampleRate;
    double w[kPitchMax + 1];
    double k[kPitchMax + 1];
};

class LadderCore {
public:
    enum Response : std::int32_t { kLowPass = 0, kHighPass = 1, kBandPass = 2, kAllPass = 3 };
    // The stages start from a small imbalance, so that a resonant filter
    // starts oscillating by itself; small enough that the ring-out after a
    // reset stays below -60 dBFS instead of clicking at full scale.
    static constexpr double kResetKick = 1e-4;

    // Which response and which stage's output is heard (0: the fourth).
    void SetRoute(std::int32_t response, std::int32_t tap)
    {
        mResponse = response;
        mTap = tap;
    }
    std::int32_t GetResponse() const { return mResponse; }
    // No filtering until coefficients are set.
    void ClearCoefficients() { mC0 = mC1 = mC2 = mC3 = 0.0; }
    // For a cutoff angle w (radians per sample), feedback limit kmax and
    // resonance r (0..1).
    void SetCoefficients(double w, double kmax, double r);
    static void ResetStates(double* s)
    {
        s[0] = 0.0;
        s[1] = kResetKick;
        s[2] = 0.0;
        s[3] = -kResetKick;
    }
    static double SoftClip(double x)
    {
        const double u = 0.2 * x;
        if (u < -3.0)
            return -5.0;
        if (u > 3.0)
            return 5.0;
        const double u2 = u * u;
        return 5.0 * u * (u2 + 27.0) / (9.0 * u2 + 27.0);
    }
    // The resonance feedback mK x SoftClip(y). At mK = 0 only the clip's
    // sign (that of y) and a NaN reach the product, so the clip itself is
    // skipped there.
    double Feedback(double y) const
    {
        if (mNoFeedback && !std::isnan(y))
            return mK * std::copysign(1.0, y);
        return mK * SoftClip(y);
    }
    // Runs one input sample u (driven, offset) through a channel's four stage
    // states s, which take the alternating offset too; returns the heard
    // output times gain (the inverse drive).
    double Filter(double* s, double u, double offset, double gain) const;

private:
    std::int32_t mResponse = kLowPass;
    std::int32_t mTap = 0;
    double mC0 = 0.0, mC1 = 0.0, mC2 = 0.0, mC3 = 0.0, mK = 0.0, mC5 = 1.0, mC6 = 1.0;
    double mC0Squared = 0.0;
    double mC0Cubed = 0.0;
    bool mNoFeedback = true; // mK == 0
};

inline double LadderCore::Filter(double* s, double u, double offset, double gain) const
{
    for (int j = 0; j < 4; ++j)
        s[j] += offset;
    const double c0 = mC0, c1 = mC1, c2 = mC2;
    double y, y1, y2, y3;
    switch (mResponse) {
    case kLowPass:
    case kHighPass:
    default: {
        // The four stages share G = c0, so every stage output is a power of
        // c0 times v plus a sum of the states: computed side by side rather
        // than one after the other.
        const double p2 = mC0Squared, p3 = mC0Cubed;
        const double S = (p3 * s[0] + p2 * s[1]) + (c0 * s[2] + s[3]);
        const double P2 = c0 * s[0] + s[1];
        const double P3 = (p2 * s[0] + c0 * s[1]) + s[2];
        y = (S + mC3 * u) * mC5;
        const double v = u - Feedback(y);
        y1 = c0 * v + s[0];
        y2 = p2 * v + P2;
        y3 = p3 * v + P3;
        const double y4 = mC3 * v + S;
        if (mResponse == kHighPass) {
            s[0] = -c0 * v - c2 * y1;
            s[1] = -c0 * y1 - c2 * y2;
            s[2] = -c0 * y2 - c2 * y3;
            s[3] = -c0 * y3 - c2 * y4;
        } else {
            s[0] = c0 * v - c2 * y1;
            s[1] = c0 * y1 - c2 * y2;
            s[2] = c0 * y2 - c2 * y3;
            s[3] = c0 * y3 - c2 * y4;
        }
        break;
    }
    case kBandPass: {
        const double S = ((c1 * s[0] + s[1]) * c0 + s[2]) * c1 + s[3];
        y = (S + mC3 * u) * mC5;
        const double v = u + Feedback(y);
        y1 = c0 * v + s[0];
        s[0] = c0 * v - c2 * y1;
        y2 = c1 * y1 + s[1];
        s[1] = -c1 * y1 - c2 * y2;
        y3 = c0 * y2 + s[2];
        s[2] = c0 * y2 - c2 * y3;
        const double y4 = c1 * y3 + s[3];
        s[3] = -c1 * y3 - c2 * y4;
        break;
    }
    case kAllPass: {
        const double S = ((c2 * s[0] + s[1]) * c2 + s[2]) * c2 + s[3];
        y = (S + mC3 * u) * mC5;
        const double v = u - Feedback(y);
        y1 = c2 * v + s[0];
        s[0] = v - c2 * y1;
        y2 = c2 * y1 + s[1];
        s[1] = y1 - c2 * y2;
        y3 = c2 * y2 + s[2];
        s[2] = y2 - c2 * y3;
        const double y4 = c2 * y3 + s[3];
        s[3] = y3 - c2 * y4;
        break;
    }
    }
    // A state made non-finite by a non-finite input or an overflow is
    // cleared, so the filter recovers at the next sample.
    if (!std::isfinite(s[0] + s[1] + s[2] + s[3]))
        s[0] = s[1] = s[2] = s[3] = 0.0;
    double heard;
    switch (mTap) {
    case 1:
        heard = y3;
        break;
    case 2:
        heard = y2;
        break;
    case 3:
        heard = y1;
        break;
    default:
        heard = y;
        break;
    }
    return heard * gain * mC6;
}
