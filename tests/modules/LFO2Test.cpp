// Dual LFO (type 31): the six waves of A and B at known phases, restarts that
// keep both in phase, random draws in A-then-B order, the level laws, the
// gates and LEDs, a silent voice, and one oscillator synced with the other free.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/TempoClock.h"
#include "modules/ModuleTestHost.h"
#include "modules/ModulatorTestTools.h"
#include "modules/modulators/LFO2.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::CounterAfterRestart;
using tv::test::kRandomScale;
using tv::test::ModuleTestHost;
using tv::test::NextState;
using tv::test::Period;
using tv::test::StartClock;
using P = LFO2::Param;

namespace {

constexpr double kPi = 3.141592653589793;

// The wave value at phase ph (-1..1).
double Wave(int waveform, double ph)
{
    switch (waveform) {
    case LFO2::kSine:
        return std::sin(-kPi * ph);
    case LFO2::kTriangle:
        return ph < 0.0 ? 2.0 * ph + 1.0 : 1.0 - 2.0 * ph;
    case LFO2::kSawDown:
        return -ph;
    case LFO2::kSawUp:
        return ph;
    case LFO2::kSquare:
        return ph < 0.0 ? 1.0 : -1.0;
    default:
        return 0.0;
    }
}

// 1 - counter x phase step, the phase step being 2 / (period - 1).
double Phase(long counter, long period)
{
    double ph = 1.0 - static_cast<double>(counter) * (2.0 / static_cast<double>(period - 1));
    return ph > 1.0 ? ph - 1.0 : ph;
}

// A Dual LFO at 48 kHz with both restarts connected.
struct Lfo2 {
    Lfo2() : m(kTypeLFO2, 48000.0), restartA(m.Connect(P::kRestartA)), restartB(m.Connect(P::kRestartB)) {}

    void ToBlockStart() { tv::test::ToBlockStart(m); }
    // Restarts the chosen oscillators at one tick; element k of each returned
    // output is the k-th sample from the restart.
    // `low` is what the gates read at the tick before.
    std::vector<std::vector<double>> FromRestart(long n, bool a, bool b, double low = 0.0)
    {
        restartA = restartB = low;
        ToBlockStart();
        m.Step();
        ToBlockStart();
        restartA = a ? 1.0 : 0.0;
        restartB = b ? 1.0 : 0.0;
        m.Step();
        std::vector<std::vector<double>> out(4);
        for (long k = 0; k < n; ++k) {
            m.Step();
            for (int i = 0; i < 4; ++i)
                out[static_cast<std::size_t>(i)].push_back(m.Output(kSignalMod, i));
        }
        return out;
    }

    ModuleTestHost m;
    double& restartA;
    double& restartB;
};

} // namespace

TEST(LFO2, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeLFO2);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 5);
    EXPECT_EQ(d.modPortParams, (std::vector<int>{P::kLevelModA, P::kLevelModB}));
    EXPECT_EQ(d.gatePortParams, (std::vector<int>{P::kRestartA, P::kRestartB}));
    EXPECT_EQ(d.paramsUsed, 14);
    ASSERT_EQ(d.modOutputs, 4);
    ASSERT_EQ(d.gateOutputs, 2);
    EXPECT_EQ(std::string(d.modLetters, 4), "A+B#");
    const char* names[] = {"A", "A (positive)", "B", "B (positive)"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(d.GetOutputNames(kSignalMod)[static_cast<std::size_t>(i)], names[i]);
    EXPECT_STREQ(d.GetOutputNames(kSignalGate)[1], "B");
    EXPECT_EQ(std::string(d.gateLetters, 2), "AB");

    const char* waves[] = {"Sine", "Triangle", "Saw Dn", "Saw Up", "Square", "Random"};
    for (int ab = 0; ab < 2; ++ab) {
        const IParameter& w = m.Record(P::kWaveformA + ab);
        ASSERT_EQ(w.NDisplayTexts(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_STREQ(w.DisplayTextForValue(i), waves[i]);
        const IParameter& rate = m.Record(P::kRateA + ab);
        EXPECT_EQ(rate.GetMin(), 0.001);
        EXPECT_EQ(rate.GetMax(), 100.0);
        EXPECT_EQ(rate.GetDefault(), 5.5);
        EXPECT_EQ(rate.GetShape(), 4.0);
        EXPECT_EQ(m.Record(P::kLevelA + ab).GetDefault(), 1.0);
        EXPECT_EQ(m.Record(P::kLevelModDepthA + ab).GetMin(), -1.0);
        const IParameter& sync = m.Record(P::kTempoSyncA + ab);
        ASSERT_EQ(sync.NDisplayTexts(), 21);
        EXPECT_STREQ(sync.DisplayTextForValue(0), "off");
        for (int n = 1; n <= kNumTempoDivisions; ++n)
            EXPECT_STREQ(sync.DisplayTextForValue(n), TempoClock::kDivisionNames[n - 1]);
    }
}

TEST(LFO2, EveryWaveformAtKnownPhases)
{
    // 48000 / 481 Hz: a period of 481 samples, phase step 2/480.
    const double rate = 48000.0 / 481.0;
    const long period = 481;
    ASSERT_EQ(Period(rate, 48000.0), period);
    struct Case {
        int a, b;
    };
    const Case cases[] = {{LFO2::kSine, LFO2::kTriangle}, {LFO2::kSawDown, LFO2::kSawUp}, {LFO2::kSquare, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "waves " << c.a << ", " << c.b);
        Lfo2 lfo;
        lfo.m.SetParam(P::kWaveformA, c.a);
        lfo.m.SetParam(P::kWaveformB, c.b);
        lfo.m.SetParam(P::kRateA, rate);
        lfo.m.SetParam(P::kRateB, rate);
        lfo.m.SetParam(P::kLevelA, 0.5);
        const auto y = lfo.FromRestart(2 * period + 1, true, true);
        for (long k = 0; k <= 2 * period; ++k) {
            const double ph = Phase(CounterAfterRestart(k, period), period);
            const std::size_t i = static_cast<std::size_t>(k);
            const double va = Wave(c.a, ph), vb = Wave(c.b, ph);
            ASSERT_NEAR(y[0][i], 0.5 * va, 1e-12) << k;
            ASSERT_NEAR(y[1][i], 0.5 * 0.5 * (va + 1.0), 1e-12) << k;
            ASSERT_NEAR(y[2][i], vb, 1e-12) << k;
            ASSERT_NEAR(y[3][i], 0.5 * (vb + 1.0), 1e-12) << k;
        }
    }

    // "Saw Up" from -1 to 1; right after a restart one sample below -1, then -1.
    Lfo2 lfo;
    lfo.m.SetParam(P::kWaveformB, LFO2::kSawUp);
    lfo.m.SetParam(P::kRateB, rate);
    const auto y = lfo.FromRestart(period + 2, false, true);
    EXPECT_NEAR(y[2][0], -1.0 - 2.0 / 480.0, 1e-12);
    EXPECT_NEAR(y[2][1], -1.0, 1e-12);
    EXPECT_NEAR(y[2][241], 0.0, 1e-12);
    EXPECT_NEAR(y[2][static_cast<std::size_t>(period)], 1.0, 1e-12);
    EXPECT_NEAR(y[2][static_cast<std::size_t>(period + 1)], -1.0, 1e-12);
    // "Sine" starts at 0 and rises; "Triangle" peaks at mid-cycle.
    EXPECT_NEAR(Wave(LFO2::kSine, -1.0), 0.0, 1e-15);
    EXPECT_GT(Wave(LFO2::kSine, -0.9), 0.0);
    EXPECT_EQ(Wave(LFO2::kTriangle, 0.0), 1.0);
}

TEST(LFO2, ANaNOnTheRestartGatesDoesNotHideTheNextRise)
{
    Lfo2 clean, afterNaN;
    EXPECT_EQ(afterNaN.FromRestart(1000, true, true, std::nan("")), clean.FromRestart(1000, true, true));
}

TEST(LFO2, RestartKeepsBothInPhaseAndRandomDrawsAThenB)
{
    Lfo2 lfo;
    lfo.m.SetParam(P::kRateA, 3.0);
    lfo.m.SetParam(P::kRateB, 7.0);
    lfo.m.Run(5000, kSignalMod);
    // Same rate, one restart gate: the two outputs agree from then on.
    lfo.m.SetParam(P::kRateB, 3.0);
    auto y = lfo.FromRestart(20000, true, true);
    for (std::size_t k = 0; k < y[0].size(); ++k)
        ASSERT_EQ(y[0][k], y[2][k]) << k;

    // Both drawing at the same restart: consecutive values, A first.
    lfo.m.SetParam(P::kWaveformA, LFO2::kRandom);
    lfo.m.SetParam(P::kWaveformB, LFO2::kRandom);
    for (int round = 0; round < 3; ++round) {
        y = lfo.FromRestart(2, true, true);
        const auto a = static_cast<std::int32_t>(std::llround(y[0][0] / kRandomScale));
        EXPECT_EQ(y[2][0], NextState(a) * kRandomScale) << round;
        EXPECT_LE(std::abs(y[0][0]), 1.0);
    }
}

TEST(LFO2, LevelLawsSquareGateAndLeds)
{
    struct Case {
        double depth, input, amplitude;
    };
    const Case cases[] = {{1.0, 0.0, 0.0}, {-1.0, 1.0, 0.0}, {0.5, 0.0, 0.5}, {-0.25, 1.0, 0.75}, {1.0, 1.0, 1.0}};
    for (const Case& c : cases) {
        Lfo2 lfo;
        lfo.m.SetParam(P::kWaveformB, LFO2::kSquare);
        lfo.m.SetParam(P::kRateB, 1.0);
        lfo.m.SetParam(P::kLevelModDepthB, c.depth);
        lfo.m.Connect(P::kLevelModB) = c.input;
        const auto y = lfo.FromRestart(100, false, true);
        EXPECT_NEAR(y[2][50], c.amplitude, 1e-12) << c.depth << " " << c.input;
        EXPECT_NEAR(y[3][50], c.amplitude, 1e-12) << c.depth << " " << c.input;
    }

    // "Square" and the gate: high in the first half of the cycle, where the
    // positive output is the level; the LED follows.
    Lfo2 lfo;
    lfo.m.SetParam(P::kWaveformA, LFO2::kSquare);
    lfo.m.SetParam(P::kRateA, 1.0); // 1000 blocks
    lfo.m.SetParam(P::kLevelA, 0.8);
    tv::test::RecordingDisplay& leds = lfo.m.ShowPanel(2);
    lfo.FromRestart(0, true, false);
    const long L = lfo.m.BlockLength();
    int agree = 0, highTicks = 0;
    for (int t = 0; t < 1000; ++t) {
        lfo.m.Run(L, kSignalMod);
        lfo.m.Get().UpdateDisplay();
        const bool high = lfo.m.Output(kSignalGate, 0) == 1.0;
        highTicks += high;
        agree += high == (lfo.m.Output(kSignalMod, 1) == 0.8);
        agree += high == !leds.hidden[0];
    }
    EXPECT_NEAR(highTicks, 500, 2);
    EXPECT_GE(agree, 2 * 1000 - 8) << "the gate lags the wave by up to two blocks";
}

TEST(LFO2, ASilentVoiceMovesBothOnByWholeBlocks)
{
    Lfo2 lfo;
    const long L = lfo.m.BlockLength();
    const long pa = Period(100.0, 48000.0), pb = Period(2.5, 48000.0);
    lfo.m.SetParam(P::kWaveformA, LFO2::kSawUp);
    lfo.m.SetParam(P::kWaveformB, LFO2::kSawUp);
    lfo.m.SetParam(P::kRateA, 100.0);
    lfo.m.SetParam(P::kRateB, 2.5);
    lfo.FromRestart(0, true, true);
    const long restartAt = lfo.m.SamplesRun() - 1;
    const auto check = [&](long steps) {
        for (long i = 0; i < steps; ++i) {
            const long k = lfo.m.SamplesRun() - restartAt;
            lfo.m.Step();
            ASSERT_NEAR(lfo.m.Output(kSignalMod, 0), Phase(CounterAfterRestart(k - 1, pa), pa), 1e-12) << k;
            ASSERT_NEAR(lfo.m.Output(kSignalMod, 2), Phase(CounterAfterRestart(k - 1, pb), pb), 1e-12) << k;
        }
    };
    check(3 * L);
    lfo.m.SetSounding(false);
    lfo.m.Run(41 * L, kSignalMod); // A wraps four times meanwhile
    lfo.m.SetSounding(true);
    lfo.m.Step();
    check(2 * pa);
}

TEST(LFO2, OneSyncedOneFree)
{
    // "1/4" at 120 beats per minute, 48 kHz: 24000 samples.
    constexpr int kQuarter = 9;
    ModuleTestHost m(kTypeLFO2, 48000.0);
    const long B = m.BlockLength();
    StartClock(m, 120.0);
    m.SetParam(P::kWaveformA, LFO2::kSawUp);
    m.SetParam(P::kWaveformB, LFO2::kSawUp);
    m.SetParam(P::kRateA, 13.0);
    m.SetParam(P::kRateB, 13.0);
    m.SetParam(P::kTempoSyncA, kQuarter + 1);
    m.Run(5000, kSignalMod);
    while (m.SamplesRun() % B != 0)
        m.Step();
    // A: the division's place at the tick, then one scaled step per sample.
    const double period = 24000.0 * 2 * B;
    const double counter = m.Clock().Countdown(kQuarter) * 2.0 * B;
    m.Run(3, kSignalMod);
    EXPECT_NEAR(m.Output(kSignalMod, 0), 1.0 - (counter - 1.0) * 2.0 / (period - 1.0), 1e-12);
    // B keeps its own rate: a step of 2 / (3692 - 1) per sample.
    const double b = m.Output(kSignalMod, 2);
    m.Step();
    EXPECT_NEAR(m.Output(kSignalMod, 2) - b, 2.0 / (Period(13.0, 48000.0) - 1.0), 1e-12);
    // Sync off: A's rate applies at once.
    m.SetParam(P::kTempoSyncA, 0.0);
    const std::vector<double> a = m.Run(3, kSignalMod, 0);
    EXPECT_NEAR(a[2] - a[1], 2.0 / (Period(13.0, 48000.0) - 1.0), 1e-12);
}
