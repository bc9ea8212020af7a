// Sample + Hold (type 14): the white and pink noise from the shared sequence
// (two draws per sample), the pink slope, the clock periods in control ticks,
// gate triggers, and the stepped outputs of the two channels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/DisplayCallbacks.h"
#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "host/Analysis.h"
#include "modules/ModuleTestHost.h"
#include "modules/ModulatorTestTools.h"
#include "modules/modulators/SHNoise.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::kRandomScale;
using tv::test::ModuleTestHost;
using tv::test::NextState;
using P = SHNoise::Param;

namespace {

std::int32_t StateOf(double value)
{
    return static_cast<std::int32_t>(std::llround(value / kRandomScale));
}

// Control ticks straight on the module: the held outputs need no samples.
// Returns published control output i after each tick.
std::vector<double> Ticks(ModuleTestHost& m, long n, int i, double* feed = nullptr)
{
    std::vector<double> out;
    for (long t = 0; t < n; ++t) {
        if (feed)
            *feed = static_cast<double>(t + 1);
        m.Get().ControlTick(true);
        out.push_back(m.Output(kSignalMod, i));
    }
    return out;
}

// Ticks (counted from 1) at which the published output took a new value.
std::vector<long> Changes(const std::vector<double>& y)
{
    std::vector<long> at;
    for (std::size_t t = 1; t < y.size(); ++t)
        if (y[t] != y[t - 1])
            at.push_back(static_cast<long>(t) + 1);
    return at;
}

} // namespace

TEST(SHNoise, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeSHNoise);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 5);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.gatePortParams, (std::vector<int>{P::kTriggerA, P::kTriggerB}));
    EXPECT_EQ(d.audioOrModPortParams, (std::vector<int>{P::kInputA, P::kInputB}));
    EXPECT_EQ(d.paramsUsed, 8);
    EXPECT_EQ(std::string(d.audioLetters, 2), "WP");
    EXPECT_STREQ(d.GetOutputNames(kSignalAudio)[0], "White Noise");
    EXPECT_STREQ(d.GetOutputNames(kSignalAudio)[1], "Pink Noise");
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[0], "A");
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[1], "B");
    for (int level : {P::kWhiteLevel, P::kPinkLevel}) {
        EXPECT_EQ(m.Record(level).GetDefault(), 0.0);
        EXPECT_EQ(m.Record(level).GetDisplayCallback(), &DisplayDecibels);
    }
    for (int rate : {P::kClockRateA, P::kClockRateB}) {
        EXPECT_EQ(m.Record(rate).GetMin(), 0.001);
        EXPECT_EQ(m.Record(rate).GetMax(), 100.0);
        EXPECT_EQ(m.Record(rate).GetDefault(), 5.5);
        EXPECT_EQ(m.Record(rate).GetShape(), 4.0);
        EXPECT_EQ(m.Record(rate).GetPrecision(), 2);
    }
}

TEST(SHNoise, WhiteAndPinkTakeTwoDrawsPerSample)
{
    // A fresh instance: the pink filter starts at 0. Output j is published by
    // sample j and was computed on sample j - 1.
    ModuleTestHost m(kTypeSHNoise);
    m.SetParam(P::kWhiteLevel, 1.0);
    m.SetParam(P::kPinkLevel, 0.5);
    std::vector<double> white, pink;
    for (int j = 0; j <= 2000; ++j) {
        m.Step();
        white.push_back(m.Output(kSignalAudio, 0));
        pink.push_back(m.Output(kSignalAudio, 1));
    }
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    for (std::size_t j = 1; j <= 2000; ++j) {
        const std::int32_t s = StateOf(white[j]);
        ASSERT_EQ(white[j], s * kRandomScale) << j;
        if (j > 1) {
            ASSERT_EQ(s, NextState(NextState(StateOf(white[j - 1])))) << j;
        }
        // The pink filter takes the draw after the white one.
        const double w = NextState(s) * kRandomScale;
        b0 = 0.99765 * b0 + 0.099046 * w;
        b1 = 0.963 * b1 + 0.2965164 * w;
        b2 = 0.57 * b2 + 1.0526913 * w;
        ASSERT_NEAR(pink[j], (b0 + b1 + b2 + 0.1848 * w) * 0.25 * 0.5, 1e-15) << j;
    }

    // Silent at level 0 (computed on samples 2001 to 3000), while the state
    // still moves on by two per sample: sample 3001 is 1002 samples after
    // sample 1999, whose white value is the last one above.
    m.SetParam(P::kWhiteLevel, 0.0);
    m.SetParam(P::kPinkLevel, 0.0);
    const std::vector<double> silent = m.Run(1000, kSignalAudio, 0);
    for (std::size_t j = 1; j < silent.size(); ++j)
        ASSERT_EQ(silent[j], 0.0) << j;
    m.SetParam(P::kWhiteLevel, 0.25);
    const std::vector<double> after = m.Run(2, kSignalAudio, 0);
    std::int32_t s = StateOf(white[2000]);
    for (int j = 0; j < 2 * 1002; ++j)
        s = NextState(s);
    EXPECT_EQ(after[1], 0.25 * (s * kRandomScale));
}

TEST(SHNoise, PinkFallsThreeDecibelsPerOctave)
{
    // Mean power in two octave bands four octaves apart: white is flat, pink
    // about 12 dB lower in the upper band.
    constexpr double kRate = 44100.0;
    ModuleTestHost m(kTypeSHNoise, kRate);
    m.SetParam(P::kWhiteLevel, 1.0);
    m.SetParam(P::kPinkLevel, 1.0);
    std::vector<double> white, pink;
    m.Run(4000, kSignalAudio, 0);
    for (int j = 0; j < 32768; ++j) {
        m.Step();
        white.push_back(m.Output(kSignalAudio, 0));
        pink.push_back(m.Output(kSignalAudio, 1));
    }
    const auto bandDb = [&](const std::vector<double>& x, double low) {
        double power = 0.0;
        int n = 0;
        for (double f = low; f < 2.0 * low; f += low / 160.0, ++n) {
            const double a = tv::test::DftMagnitude(x, kRate, f);
            power += a * a;
        }
        return 10.0 * std::log10(power / n);
    };
    EXPECT_NEAR(bandDb(white, 150.0) - bandDb(white, 2400.0), 0.0, 1.5);
    EXPECT_NEAR(bandDb(pink, 150.0) - bandDb(pink, 2400.0), 12.0, 1.5);
}

TEST(SHNoise, OwnClockSamplesEveryPeriodTicks)
{
    struct Case {
        double rate;
        long period; // floor(1000 / rate + 0.5)
    };
    const Case cases[] = {{5.5, 182}, {100.0, 10}, {1.0, 1000}, {3.0, 333}, {0.7, 1429}};
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeSHNoise);
        m.SetParam(P::kClockRateB, c.rate);
        double& in = m.Connect(P::kInputB);
        // The input is the tick number, so the held value tells when it was taken.
        const std::vector<double> y = Ticks(m, 3 * c.period + 5, 1, &in);
        const std::vector<long> at = Changes(y);
        ASSERT_GE(at.size(), 3u) << c.rate;
        // Taken at the second tick after connection and every period after.
        EXPECT_EQ(y[static_cast<std::size_t>(at[0] - 1)], 2.0) << c.rate;
        EXPECT_EQ(at[1] - at[0], c.period) << c.rate;
        EXPECT_EQ(at[2] - at[1], c.period) << c.rate;
        EXPECT_EQ(y[static_cast<std::size_t>(at[1] - 1)], 2.0 + c.period) << c.rate;
    }
    // 0.001 Hz: a million ticks; the LED is lit for the first half of them.
    ModuleTestHost slow(kTypeSHNoise);
    slow.SetParam(P::kClockRateA, 0.001);
    double& in = slow.Connect(P::kInputA);
    tv::test::RecordingDisplay& leds = slow.ShowPanel(2);
    Ticks(slow, 2, 0, &in);
    slow.Get().UpdateDisplay();
    EXPECT_FALSE(leds.hidden[0]);
    EXPECT_TRUE(leds.hidden[1]) << "channel B has no input and does not count";
    Ticks(slow, 499998, 0); // the counter is at 500000, half the period
    slow.Get().UpdateDisplay();
    EXPECT_FALSE(leds.hidden[0]);
    Ticks(slow, 1, 0);
    slow.Get().UpdateDisplay();
    EXPECT_TRUE(leds.hidden[0]);
    // The first value was taken at tick 2, the next at tick 1000002, published
    // one tick later: the 500002nd tick from here.
    const std::vector<double> y = Ticks(slow, 500002, 0, &in);
    const std::vector<long> at = Changes(y);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], 500002);
}

TEST(SHNoise, StepsHoldASmoothInput)
{
    // A slow sine sampled every 10 ticks: a staircase whose steps are the
    // sine at the sampling ticks.
    ModuleTestHost m(kTypeSHNoise);
    m.SetParam(P::kClockRateA, 100.0);
    double& in = m.Connect(P::kInputA);
    std::vector<double> y;
    for (long t = 1; t <= 400; ++t) {
        in = std::sin(t * 0.01);
        m.Get().ControlTick(true);
        y.push_back(m.Output(kSignalMod, 0));
    }
    // Sampled at ticks 2, 12, 22, ... and published one tick later.
    for (long t = 3; t <= 400; ++t) {
        const long taken = 2 + (t - 3) / 10 * 10;
        ASSERT_EQ(y[static_cast<std::size_t>(t - 1)], std::sin(taken * 0.01)) << t;
    }
}

TEST(SHNoise, GateTriggersAndTheRateChange)
{
    ModuleTestHost m(kTypeSHNoise);
    double& gate = m.Connect(P::kTriggerA);
    double& in = m.Connect(P::kInputA);
    tv::test::RecordingDisplay& leds = m.ShowPanel(2);
    // Note counters stepping 1, 2, 3 trigger at every step; a fall to 0 does not.
    const double gates[] = {0, 1, 1, 2, 2, 3, 0, 0, 1};
    const double expected[] = {0, 0, 11, 11, 13, 13, 15, 15, 15};
    for (std::size_t t = 0; t < std::size(gates); ++t) {
        gate = gates[t];
        in = 10.0 + static_cast<double>(t);
        m.Get().ControlTick(true);
        EXPECT_EQ(m.Output(kSignalMod, 0), expected[t]) << t;
    }
    // A trigger lights the LED until its counter is below 125 of 250.
    m.Get().ControlTick(true);
    Ticks(m, 124, 0); // 125 left
    m.Get().UpdateDisplay();
    EXPECT_FALSE(leds.hidden[0]);
    Ticks(m, 1, 0);
    m.Get().UpdateDisplay();
    EXPECT_TRUE(leds.hidden[0]);

    // The gate removed: the own clock runs on with the 250-tick period.
    m.Disconnect(P::kTriggerA);
    std::vector<long> at = Changes(Ticks(m, 800, 0, &in));
    ASSERT_GE(at.size(), 4u);
    EXPECT_EQ(at[2] - at[1], 250);
    EXPECT_EQ(at[3] - at[2], 250);

    // Until the rate is set: a change halfway keeps the share of the period run.
    m.SetParam(P::kClockRateA, 1.0); // 1000 ticks
    Ticks(m, 2000, 0, &in);
    // One tick at a time until a new value is published: it was taken on
    // the tick before.
    const double held = m.Output(kSignalMod, 0);
    for (int t = 1; t <= 1000 && m.Output(kSignalMod, 0) == held; ++t) {
        in = -t;
        m.Get().ControlTick(true);
    }
    ASSERT_NE(m.Output(kSignalMod, 0), held);
    Ticks(m, 498, 0);                // 500 ticks after the value was taken
    m.SetParam(P::kClockRateA, 2.0); // 500 ticks: 250 of them left
    at = Changes(Ticks(m, 800, 0, &in));
    ASSERT_GE(at.size(), 2u);
    EXPECT_NEAR(at[0], 252, 2);
    EXPECT_EQ(at[1] - at[0], 500);
}

TEST(SHNoise, ANonFiniteInputIsHeldAsZero)
{
    ModuleTestHost m(kTypeSHNoise);
    double& gate = m.Connect(P::kTriggerB);
    double& in = m.Connect(P::kInputB);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        in = bad;
        gate += 1.0;
        Ticks(m, 2, 1);
        EXPECT_EQ(m.Output(kSignalMod, 1), 0.0) << bad;
        in = -1e6;
        gate += 1.0;
        Ticks(m, 2, 1);
        EXPECT_EQ(m.Output(kSignalMod, 1), -1e6);
    }
}

TEST(SHNoise, ANaNGateReadsAsZero)
{
    // A NaN between two highs: the second high is a rise again.
    ModuleTestHost m(kTypeSHNoise);
    double& gate = m.Connect(P::kTriggerA);
    double& in = m.Connect(P::kInputA);
    const double gates[] = {1, std::numeric_limits<double>::quiet_NaN(), 1, 1, 2};
    const double expected[] = {0, 10, 10, 12, 12};
    for (std::size_t t = 0; t < std::size(gates); ++t) {
        gate = gates[t];
        in = 10.0 + static_cast<double>(t);
        m.Get().ControlTick(true);
        EXPECT_EQ(m.Output(kSignalMod, 0), expected[t]) << t;
    }
}

TEST(SHNoise, ARateChangeMakesNoSampleOfItsOwn)
{
    // Changed `after` ticks past a sample, when the counter stands at
    // period - 2 - after: it is scaled to the new period, trunc(new / old x
    // counter), and the next value is published 3 ticks after it runs out.
    // A longer period must not make a sample at once.
    const auto ticksPer = [](double rate) { return static_cast<long>(std::floor(1000.0 / rate + 0.5)); };
    struct Case {
        double from, to;
        long after;
        long published; // ticks after the change; 0: none within 2000
    };
    const Case cases[] = {
        {2.0, 1.0, 250, 499}, // 248 -> 496
        {5.0, 0.5, 100, 983}, // 98 -> 980
        {1.0, 4.0, 500, 127}, // 498 -> 124
        {4.0, 0.001, 1, 0},   // 247 -> 988000 (not reached)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " Hz -> " << c.to << " Hz");
        ModuleTestHost m(kTypeSHNoise);
        m.SetParam(P::kClockRateA, c.from);
        double& in = m.Connect(P::kInputA);
        Ticks(m, 2 * ticksPer(c.from), 0, &in);
        // One tick at a time until a new value is published: it was taken on the tick before.
        const double held = m.Output(kSignalMod, 0);
        for (int t = 1; t <= 2000 && m.Output(kSignalMod, 0) == held; ++t) {
            in = -t;
            m.Get().ControlTick(true);
        }
        ASSERT_NE(m.Output(kSignalMod, 0), held);
        Ticks(m, c.after - 1, 0);
        m.SetParam(P::kClockRateA, c.to);
        const long period = ticksPer(c.to);
        const std::vector<long> at = Changes(Ticks(m, c.published ? c.published + period + 2 : 2000, 0, &in));
        if (c.published == 0) {
            EXPECT_TRUE(at.empty());
            continue;
        }
        ASSERT_EQ(at.size(), 2u);
        EXPECT_EQ(at[0], c.published);
        EXPECT_EQ(at[1] - at[0], period);
    }
}
