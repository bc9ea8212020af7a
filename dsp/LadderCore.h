// The four-stage zero-delay-feedback ladder: its per-rate tables (cutoff
// angle and feedback limit by pitch index) and the coefficients and sample
// step of one channel's four stages with the soft-clipped resonance feedback.
// The Filter (Ladder) module types compose it with their modulation and key
// tracking.
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/Double2.h"
#include "tuning/Pitch.h"

// Cutoff frequency in radians per sample and feedback limit, by pitch index.
struct LadderTables {
    explicit LadderTables(double rate);
    double sampleRate;
    double w[kPitchMax + 1];
    double k[kPitchMax + 1];
};

// What the sample step reads of a cutoff and resonance. A plain value, so a
// run of samples can keep it in registers.
struct LadderCoefficients {
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0, k = 0.0, c5 = 1.0, c6 = 1.0;
    double c0Squared = 0.0;
    double c0Cubed = 0.0;
    bool noFeedback = true; // k == 0
};

// One channel's four stage states.
struct LadderState {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
};

// Two channels side by side (two voices, or a stereo pair): lane 0 holds the
// first's values, lane 1 the second's.
struct LadderCoefficients2 {
    Double2 c0, c1, c2, c3, k, c5, c6, c0Squared, c0Cubed;

    LadderCoefficients2(const LadderCoefficients& a, const LadderCoefficients& b)
        : c0{a.c0, b.c0}, c1{a.c1, b.c1}, c2{a.c2, b.c2}, c3{a.c3, b.c3}, k{a.k, b.k}, c5{a.c5, b.c5}, c6{a.c6, b.c6},
          c0Squared{a.c0Squared, b.c0Squared}, c0Cubed{a.c0Cubed, b.c0Cubed}
    {
    }
};
struct LadderState2 {
    Double2 s0, s1, s2, s3;

    LadderState2(const LadderState& a, const LadderState& b)
        : s0{a.s0, b.s0}, s1{a.s1, b.s1}, s2{a.s2, b.s2}, s3{a.s3, b.s3}
    {
    }
    // Lane `lane` back into a channel's states.
    void Unpack(int lane, LadderState& to) const
    {
        to.s0 = s0[lane];
        to.s1 = s1[lane];
        to.s2 = s2[lane];
        to.s3 = s3[lane];
    }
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
    std::int32_t GetTap() const { return mTap; }
    // No filtering until coefficients are set.
    static void ClearCoefficients(LadderCoefficients& c) { c.c0 = c.c1 = c.c2 = c.c3 = 0.0; }

    // Calls f.template operator()<R, Tap>() for a response and tap, so that
    // a sample step or a run is compiled for each route.
    template <class F>
    static decltype(auto) VisitRoute(std::int32_t response, std::int32_t tap, F&& f);

    // For a cutoff angle w (radians per sample), feedback limit kmax and
    // resonance r (0..1).
    template <Response R>
    static void SetCoefficients(LadderCoefficients& c, double w, double kmax, double r);
    static void ResetStates(LadderState& s)
    {
        s.s0 = 0.0;
        s.s1 = kResetKick;
        s.s2 = 0.0;
        s.s3 = -kResetKick;
    }
    // Both forms: one value, or two lanes (every lane's formula computed,
    // then the clipped lanes chosen).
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
    static Double2 SoftClip(Double2 x)
    {
        const Double2 u = 0.2 * x;
        const Double2 u2 = u * u;
        const Double2 f = 5.0 * u * (u2 + 27.0) / (9.0 * u2 + 27.0);
        if (!Any2((u < -3.0) | (u > 3.0))) [[likely]]
            return f;
        return u < -3.0 ? Splat2(-5.0) : (u > 3.0 ? Splat2(5.0) : f);
    }
    // The resonance feedback k x SoftClip(y). At k = 0 only the clip's sign
    // (that of y) and a NaN reach the product, so the clip itself is skipped
    // there.
    static double Feedback(const LadderCoefficients& c, double y)
    {
        if (c.noFeedback && !std::isnan(y))
            return c.k * std::copysign(1.0, y);
        return c.k * SoftClip(y);
    }
    // The shortcut's product equals the clip's (a zero of y's sign), so two
    // lanes take the clip.
    static Double2 Feedback(const LadderCoefficients2& c, Double2 y) { return c.k * SoftClip(y); }
    // A state made non-finite by a non-finite input or an overflow is
    // cleared, so the filter recovers at the next sample.
    static void ClearIfNotFinite(LadderState& s)
    {
        if (!std::isfinite(s.s0 + s.s1 + s.s2 + s.s3))
            s.s0 = s.s1 = s.s2 = s.s3 = 0.0;
    }
    static void ClearIfNotFinite(LadderState2& s)
    {
        const Mask2 finite = IsFinite2(s.s0 + s.s1 + s.s2 + s.s3);
        if (!Any2(~finite)) [[likely]]
            return;
        const Double2 zero = Splat2(0.0);
        s.s0 = finite ? s.s0 : zero;
        s.s1 = finite ? s.s1 : zero;
        s.s2 = finite ? s.s2 : zero;
        s.s3 = finite ? s.s3 : zero;
    }
    // Runs one input sample u (driven, offset) through a channel's four stage
    // states s, which take the alternating offset too; returns the heard
    // output (stage Tap from the end) times gain (the inverse drive). T is
    // double (LadderCoefficients, LadderState) or Double2 (their two-lane
    // forms).
    template <Response R, int Tap, class Coefficients, class States, class T>
    static T Step(const Coefficients& c, States& s, T u, T offset, T gain);

private:
    std::int32_t mResponse = kLowPass;
    std::int32_t mTap = 0;
};

template <class F>
decltype(auto) LadderCore::VisitRoute(std::int32_t response, std::int32_t tap, F&& f)
{
    const auto byTap = [&]<Response R>() -> decltype(auto) {
        switch (tap) {
        case 1:
            return f.template operator()<R, 1>();
        case 2:
            return f.template operator()<R, 2>();
        case 3:
            return f.template operator()<R, 3>();
        default:
            return f.template operator()<R, 0>();
        }
    };
    switch (response) {
    case kHighPass:
        return byTap.template operator()<kHighPass>();
    case kBandPass:
        return byTap.template operator()<kBandPass>();
    case kAllPass:
        return byTap.template operator()<kAllPass>();
    default:
        return byTap.template operator()<kLowPass>();
    }
}

template <LadderCore::Response R>
void LadderCore::SetCoefficients(LadderCoefficients& c, double w, double kmax, double r)
{
    const double h = 1.0 / (w + 2.0);
    const double d = 2.0 * std::fabs(r - 0.5);
    c.k = kmax * r;
    c.c6 = 2.0 - d * d;
    c.c2 = (w - 2.0) * h;
    if constexpr (R == kHighPass) {
        c.c0 = 2.0 * h;
        c.c3 = c.c0 * c.c0 * c.c0 * c.c0;
        c.c5 = 1.0 / (1.0 + c.k * c.c3);
    } else if constexpr (R == kBandPass) {
        c.c0 = w * h;
        c.c1 = 2.0 * h;
        c.c3 = (c.c1 * c.c0) * (c.c1 * c.c0);
        c.c5 = 1.0 / (1.0 - c.k * c.c3);
    } else if constexpr (R == kAllPass) {
        c.k = r;
        c.c6 = 1.0;
        c.c3 = c.c2 * c.c2 * c.c2 * c.c2;
        c.c5 = 1.0 / (1.0 + r * c.c3);
    } else {
        c.c0 = w * h;
        c.c3 = c.c0 * c.c0 * c.c0 * c.c0;
        c.c5 = 1.0 / (1.0 + c.k * c.c3);
    }
    c.c0Squared = c.c0 * c.c0;
    c.c0Cubed = c.c0Squared * c.c0;
    c.noFeedback = c.k == 0.0;
}

template <LadderCore::Response R, int Tap, class Coefficients, class States, class T>
inline T LadderCore::Step(const Coefficients& c, States& s, T u, T offset, T gain)
{
    s.s0 += offset;
    s.s1 += offset;
    s.s2 += offset;
    s.s3 += offset;
    const T c0 = c.c0, c1 = c.c1, c2 = c.c2;
    T y, y1, y2, y3;
    if constexpr (R == kBandPass) {
        const T S = ((c1 * s.s0 + s.s1) * c0 + s.s2) * c1 + s.s3;
        y = (S + c.c3 * u) * c.c5;
        const T v = u + Feedback(c, y);
        y1 = c0 * v + s.s0;
        s.s0 = c0 * v - c2 * y1;
        y2 = c1 * y1 + s.s1;
        s.s1 = -c1 * y1 - c2 * y2;
        y3 = c0 * y2 + s.s2;
        s.s2 = c0 * y2 - c2 * y3;
        const T y4 = c1 * y3 + s.s3;
        s.s3 = -c1 * y3 - c2 * y4;
    } else if constexpr (R == kAllPass) {
        const T S = ((c2 * s.s0 + s.s1) * c2 + s.s2) * c2 + s.s3;
        y = (S + c.c3 * u) * c.c5;
        const T v = u - Feedback(c, y);
        y1 = c2 * v + s.s0;
        s.s0 = v - c2 * y1;
        y2 = c2 * y1 + s.s1;
        s.s1 = y1 - c2 * y2;
        y3 = c2 * y2 + s.s2;
        s.s2 = y2 - c2 * y3;
        const T y4 = c2 * y3 + s.s3;
        s.s3 = y3 - c2 * y4;
    } else {
        // The four stages share G = c0, so every stage output is a power of
        // c0 times v plus a sum of the states: computed side by side rather
        // than one after the other.
        const T p2 = c.c0Squared, p3 = c.c0Cubed;
        const T S = (p3 * s.s0 + p2 * s.s1) + (c0 * s.s2 + s.s3);
        const T P2 = c0 * s.s0 + s.s1;
        const T P3 = (p2 * s.s0 + c0 * s.s1) + s.s2;
        y = (S + c.c3 * u) * c.c5;
        const T v = u - Feedback(c, y);
        y1 = c0 * v + s.s0;
        y2 = p2 * v + P2;
        y3 = p3 * v + P3;
        const T y4 = c.c3 * v + S;
        if constexpr (R == kHighPass) {
            s.s0 = -c0 * v - c2 * y1;
            s.s1 = -c0 * y1 - c2 * y2;
            s.s2 = -c0 * y2 - c2 * y3;
            s.s3 = -c0 * y3 - c2 * y4;
        } else {
            s.s0 = c0 * v - c2 * y1;
            s.s1 = c0 * y1 - c2 * y2;
            s.s2 = c0 * y2 - c2 * y3;
            s.s3 = c0 * y3 - c2 * y4;
        }
    }
    ClearIfNotFinite(s);
    T heard;
    if constexpr (Tap == 1)
        heard = y3;
    else if constexpr (Tap == 2)
        heard = y2;
    else if constexpr (Tap == 3)
        heard = y1;
    else
        heard = y;
    return heard * gain * c.c6;
}
