// Peaking equalizer band: exact gain at the centre, identity at 0 dB, boost
// and cut of the same band cancelling over the whole spectrum, bands at or
// above half the sample rate, and recovery from NaN and infinite values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/dsp/NonFiniteRecovery.h"
#include "dsp/PeakingBand.h"
#include "tests/dsp/SignalTools.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double Step(PeakingBand& b, double x)
{
    return b.Process(x);
}

PeakingBand Make(double hz, double dB, double rate)
{
    PeakingBand b;
    b.SetFrequency(hz, rate);
    b.SetGain(dB);
    return b;
}

using tv::test::ExpectNonFiniteRestartsFromZero;
using tv::test::Noise;
using tv::test::ToneGain;

TEST(PeakingBand, GainAtTheCentreIsExact)
{
    struct Case {
        double hz, dB, rate;
    };
    const Case cases[] = {
        {1000.0, 6.0, 48000.0},   {100.0, -12.0, 44100.0}, {30.0, 18.0, 44100.0},    {16000.0, 18.0, 48000.0},
        {8000.0, -18.0, 96000.0}, {1000.5, 3.3, 48000.0},  {16000.0, -7.5, 44100.0},
    };
    for (const Case& c : cases) {
        const PeakingBand b = Make(c.hz, c.dB, c.rate);
        const double expected = std::pow(10.0, c.dB / 20.0);
        const double omega = 2.0 * std::numbers::pi * c.hz / c.rate;
        EXPECT_NEAR(ToneGain(b, b, omega, 100000, Step), expected, 1e-9 * expected)
            << c.hz << " Hz, " << c.dB << " dB at " << c.rate << " Hz";
    }
}

TEST(PeakingBand, ZeroDecibelsPassesTheSignalUnchanged)
{
    const std::vector<double> in = Noise(5000);
    for (double hz : {30.0, 1000.0, 16000.0}) {
        PeakingBand b = Make(hz, 6.0, 44100.0);
        b.SetGain(0.0);
        for (double x : in)
            ASSERT_NEAR(b.Process(x), x, 1e-10) << hz; // the denormal offsets leave ~1e-12
    }
}

// Boost and cut by the same amount are exact inverses, so their cascade
// answers an impulse with the impulse at every frequency.
TEST(PeakingBand, BoostThenCutIsIdentity)
{
    const double bands[][3] = {{60.0, 12.0, 44100.0}, {1000.0, 18.0, 48000.0}, {12000.0, 5.5, 44100.0}};
    for (const auto& c : bands) {
        PeakingBand boost = Make(c[0], c[1], c[2]);
        PeakingBand cut = Make(c[0], -c[1], c[2]);
        for (int n = 0; n < 20000; ++n)
            ASSERT_NEAR(cut.Process(boost.Process(n == 0 ? 1.0 : 0.0)), n == 0 ? 1.0 : 0.0, 1e-10)
                << c[0] << " Hz at " << n;
    }
}

// Bands at or above half the rate (and nonsense settings) stay finite and
// bounded instead of dividing by sin w = 0 or turning unstable.
TEST(PeakingBand, BandsAtOrAboveHalfTheRateStayBounded)
{
    struct Case {
        double hz, rate, dB;
    };
    const Case cases[] = {
        {16000.0, 32000.0, 18.0},  {16000.0, 32000.0, -18.0}, {16000.0, 30000.0, 18.0}, {22050.0, 44100.0, 12.0},
        {30000.0, 44100.0, -18.0}, {1e12, 48000.0, 18.0},     {kInf, 48000.0, 18.0},    {kNaN, 48000.0, 18.0},
        {0.0, 48000.0, 18.0},      {-50.0, 48000.0, -18.0},   {1000.0, 48000.0, kInf},  {1000.0, 48000.0, -1e6},
    };
    const std::vector<double> in = Noise(50000);
    for (const Case& c : cases) {
        PeakingBand b = Make(c.hz, c.dB, c.rate);
        double peak = 0.0;
        for (double x : in) {
            const double y = b.Process(x);
            ASSERT_TRUE(std::isfinite(y)) << c.hz << " Hz at " << c.rate << " Hz, " << c.dB << " dB";
            peak = std::max(peak, std::abs(y));
        }
        if (std::abs(c.dB) <= 18.0) { // the others only need to stay finite
            EXPECT_LT(peak, 100.0) << c.hz << " Hz at " << c.rate << " Hz, " << c.dB << " dB";
        }
    }
}

// A non-finite input or state value restarts from 0: the output is finite at
// once and follows a band that saw 0 there.
TEST(PeakingBand, RecoversFromNonFiniteInputAndState)
{
    ExpectNonFiniteRestartsFromZero(Make(2000.0, 9.0, 48000.0), Noise(300),
                                    {{tv::test::kAtInput, kNaN},
                                     {tv::test::kAtInput, -kInf},
                                     {tv::test::kAtX1, kNaN},
                                     {tv::test::kAtX2, kInf},
                                     {tv::test::kAtY1, kNaN},
                                     {tv::test::kAtY2, -kInf}});
}

} // namespace
