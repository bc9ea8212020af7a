// The K35 kernel on its own: its steady states (the low-pass passes DC whole
// at any feedback, the high-pass blocks it), the low-pass's zero at half the
// rate, the pass-through of the other modes, recovery from a non-finite
// input, and the gain table's bound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "dsp/K35Core.h"

namespace {

// The heard value after n samples of a constant or alternating input.
double Settle(const K35Core& f, double* s, double u, bool alternate, int n = 20000)
{
    double y = 0.0;
    for (int i = 0; i < n; ++i)
        y = f.Filter(s, alternate && (i & 1) ? -u : u);
    return y;
}

TEST(K35Core, LowPassPassesDcWholeAndHighPassBlocksIt)
{
    // At rest every section's state equals its input. The low-pass then has
    // y = a0 (u - h k G y), and with h = 1 - G, 1 / a0 + h k G = 1: y = u.
    // The high-pass's first section gives 0, so y = -a0 G h k y: y = 0.
    struct Case {
        double g, k;
    };
    for (Case c : {Case{0.05, 0.01}, Case{0.3, 1.0}, Case{2.0, 1.71}}) {
        SCOPED_TRACE(c.k);
        K35Core low;
        low.SetCoefficients(c.g, c.k);
        double s[3] = {};
        EXPECT_NEAR(Settle(low, s, 0.25, false), 0.25, 1e-9);

        K35Core high;
        high.SetMode(K35Core::kHighPass);
        high.SetCoefficients(c.g, c.k);
        double t[3] = {};
        EXPECT_NEAR(Settle(high, t, 0.25, false), 0.0, 1e-9);
    }
}

TEST(K35Core, LowPassHasItsZeroAtHalfTheRate)
{
    K35Core low;
    low.SetCoefficients(0.5, 0.5);
    double s[3] = {};
    EXPECT_NEAR(Settle(low, s, 0.25, true), 0.0, 1e-9);
}

TEST(K35Core, BypassAndUnknownModesPassTheInput)
{
    for (std::int32_t mode : {static_cast<std::int32_t>(K35Core::kBypass), 3, -1}) {
        K35Core f;
        f.SetMode(mode);
        f.SetCoefficients(0.5, 1.0);
        double s[3] = {0.1, 0.2, 0.3};
        EXPECT_EQ(f.Filter(s, 0.75), 0.75) << mode;
        EXPECT_EQ(s[2], 0.3) << "the states stand still";
    }
}

TEST(K35Core, ANonFiniteInputClearsTheStates)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        for (std::int32_t mode : {static_cast<std::int32_t>(K35Core::kLowPass), 2}) {
            K35Core f;
            f.SetMode(mode);
            f.SetCoefficients(0.3, 1.5);
            double s[3] = {};
            Settle(f, s, 0.5, false, 100);
            f.Filter(s, bad);
            EXPECT_EQ(s[0], 0.0);
            EXPECT_EQ(s[1], 0.0);
            EXPECT_EQ(s[2], 0.0);
            EXPECT_TRUE(std::isfinite(f.Filter(s, 0.5)));
        }
    }
}

TEST(K35Core, ResetSilencesUntilTheNextCoefficients)
{
    K35Core f;
    f.SetCoefficients(0.3, 1.0);
    f.Reset();
    double s[3] = {};
    EXPECT_EQ(Settle(f, s, 1.0, false, 50), 0.0);
    EXPECT_EQ(f.Feedback(), 0.01);
}

TEST(K35Core, TableIsThePrewarpedGainBoundBelowAQuarterTurn)
{
    const K35Table at48(48000.0);
    const int a440 = 69 * 128; // note 69 in 1/128 semitone steps
    EXPECT_NEAR(at48.t[a440], std::tan(std::numbers::pi * PitchToFrequency(a440) / 48000.0), 1e-15);
    // 19912 Hz is past 47.5 % of 32 kHz: the argument stops at 0.95 pi / 2.
    const K35Table at32(32000.0);
    EXPECT_DOUBLE_EQ(at32.t[kPitchMax], std::tan(0.95 * std::numbers::pi / 2.0));
    EXPECT_LT(at48.t[kPitchMax], at32.t[kPitchMax]);
}

} // namespace
