// Resonator band: silence until tuned, the peak gain of 2 and the -3 dB
// width of a Q = 2 band-pass, the index from pitch and modulation, bands at or
// above half the sample rate, one shared table per sample rate, and recovery
// from NaN and infinite values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "tests/dsp/NonFiniteRecovery.h"
#include "dsp/ResonatorBand.h"
#include "tests/dsp/SignalTools.h"
#include "tuning/Pitch.h"

namespace {

using tv::test::ExpectNonFiniteRestartsFromZero;
using tv::test::Noise;
using tv::test::ToneGain;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kA440 = 8832; // pitch index of 440 Hz

double Step(ResonatorBand& b, double x)
{
    return b.Process(x);
}

ResonatorBand Tuned(double rate, int pitch, double m = 0.0)
{
    ResonatorBand b;
    b.Init(rate);
    b.pitch = pitch;
    b.SetPitch(m);
    return b;
}

double Angle(int index, double rate)
{
    return 2.0 * std::numbers::pi * PitchToFrequency(index) / rate;
}

TEST(ResonatorBand, SilentAfterInitUntilTuned)
{
    ResonatorBand b;
    b.Init(48000.0);
    b.pitch = kA440;
    for (double x : Noise(500))
        ASSERT_EQ(b.Process(x), 0.0);
    b.SetPitch(0.0);
    EXPECT_NE(b.Process(1.0), 0.0);
}

TEST(ResonatorBand, PeakGainIsTwoAtTheCentre)
{
    const std::pair<double, int> cases[] = {
        {44100.0, kA440}, {48000.0, 0}, {48000.0, 12000}, {96000.0, kPitchMax}, {22050.0, 4000}};
    for (const auto& [rate, index] : cases) {
        const ResonatorBand b = Tuned(rate, index);
        EXPECT_NEAR(ToneGain(b, b, Angle(index, rate), 200000, Step), 2.0, 1e-9) << index << " at " << rate;
    }
}

// The band is the bilinear image of the analogue band-pass (s / Q) / (s^2 +
// s / Q + 1) with its centre mapped onto w0: its gain falls to 2 / sqrt(2) at
// tan(w / 2) = W tan(w0 / 2), W = (sqrt(1 / Q^2 + 4) -+ 1 / Q) / 2.
TEST(ResonatorBand, MinusThreeDecibelWidthIsThatOfQ2)
{
    const std::pair<double, int> cases[] = {{48000.0, kA440}, {44100.0, 13000}, {96000.0, 4000}};
    for (const auto& [rate, index] : cases) {
        const ResonatorBand b = Tuned(rate, index);
        const double t0 = std::tan(Angle(index, rate) / 2.0);
        for (double sign : {-1.0, 1.0}) {
            const double edge = 2.0 * std::atan((std::sqrt(0.25 + 4.0) + sign * 0.5) / 2.0 * t0);
            EXPECT_NEAR(ToneGain(b, b, edge, 200000, Step), std::sqrt(2.0), 1e-9)
                << index << " at " << rate << (sign < 0 ? ", lower edge" : ", upper edge");
        }
    }
}

// The band sits at floor(m) + pitch, clamped to the table: the gain of 2 is
// found at that index's frequency alone (a neighbouring index is 3e-6 off).
TEST(ResonatorBand, IndexFromPitchAndModulation)
{
    struct Case {
        int pitch;
        double m;
        int index;
    };
    const Case cases[] = {
        {kA440, 0.0, kA440},  {kA440, 2.99, kA440 + 2},     {kA440, -0.5, kA440 - 1},  {kA440, -128.0, kA440 - 128},
        {0, -5.0, 0},         {kPitchMax, 10.0, kPitchMax}, {17000, 1e300, kPitchMax}, {5, -1e300, 0},
        {kA440, kNaN, kA440}, {kA440, kInf, kPitchMax},     {kA440, -kInf, 0},
    };
    for (const Case& c : cases) {
        const ResonatorBand b = Tuned(96000.0, c.pitch, c.m);
        EXPECT_NEAR(ToneGain(b, b, Angle(c.index, 96000.0), 200000, Step), 2.0, 1e-9)
            << "pitch " << c.pitch << ", modulation " << c.m;
    }
}

// At rates where the top pitches reach or pass half the rate, the bands stay
// finite and their ringing dies away.
TEST(ResonatorBand, BandsAtOrAboveHalfTheRateStayStable)
{
    const std::pair<double, int> cases[] = {
        {32000.0, kPitchMax}, {32000.0, 16000}, {22050.0, 15000}, {8000.0, kPitchMax}, {39800.0, kPitchMax}};
    for (const auto& [rate, index] : cases) {
        ResonatorBand b = Tuned(rate, index);
        double peak = 0.0, tail = 0.0;
        for (int n = 0; n < 20000; ++n) {
            const double y = b.Process(n == 0 ? 1.0 : 0.0);
            ASSERT_TRUE(std::isfinite(y)) << index << " at " << rate;
            peak = std::max(peak, std::abs(y));
            if (n >= 19000)
                tail = std::max(tail, std::abs(y));
        }
        EXPECT_LE(peak, 2.0) << index << " at " << rate;
        EXPECT_LT(tail, 1e-10) << index << " at " << rate;
    }
}

// Bands at different rates (two plug-in objects) keep their own angles;
// bands at the same rate share one table.
TEST(ResonatorBand, OneSharedTablePerSampleRate)
{
    const ResonatorBand a = Tuned(44100.0, kA440);
    const ResonatorBand c = Tuned(44100.0, 100);
    const ResonatorBand b = Tuned(48000.0, kA440);
    EXPECT_EQ(a.table, c.table);
    EXPECT_NE(a.table, b.table);
    EXPECT_NEAR(ToneGain(a, a, Angle(kA440, 44100.0), 20000, Step), 2.0, 1e-9);
    EXPECT_NEAR(ToneGain(b, b, Angle(kA440, 48000.0), 20000, Step), 2.0, 1e-9);

    // An invalid rate leaves the band silent.
    for (double rate : {0.0, -48000.0, kNaN, kInf}) {
        const ResonatorBand bad = Tuned(rate, kA440);
        EXPECT_EQ(ToneGain(bad, bad, 0.05, 100, Step), 0.0) << rate;
    }
}

TEST(ResonatorBand, ClearStateStopsTheRinging)
{
    ResonatorBand b = Tuned(48000.0, kA440);
    for (double x : Noise(1000))
        b.Process(x);
    b.ClearState();
    for (int n = 0; n < 100; ++n)
        ASSERT_LT(std::abs(b.Process(0.0)), 1e-12);
    EXPECT_NEAR(ToneGain(b, b, Angle(kA440, 48000.0), 20000, Step), 2.0, 1e-9); // still tuned
}

// A non-finite input or state value restarts from 0: the output is finite at
// once and follows a band that saw 0 there.
TEST(ResonatorBand, RecoversFromNonFiniteInputAndState)
{
    ExpectNonFiniteRestartsFromZero(Tuned(48000.0, 10000), Noise(300),
                                    {{tv::test::kAtInput, kNaN},
                                     {tv::test::kAtInput, kInf},
                                     {tv::test::kAtX1, -kInf},
                                     {tv::test::kAtX2, kNaN},
                                     {tv::test::kAtY1, kInf},
                                     {tv::test::kAtY2, kNaN}});
}

} // namespace
