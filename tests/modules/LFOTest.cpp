// LFO (type 13): periods from the rate law, every waveform at known phases,
// restart and random draws, level modulation, the LED, a silent voice moving
// on by whole blocks, and the synced staircase against the tempo clock of the
// real engine with the host's time information.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DisplayCallbacks.h"
#include "core/EngineFixture.h"
#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/PolyVoice.h"
#include "core/Tarnvale.h"
#include "core/TempoClock.h"
#include "modules/ModuleRegistry.h"
#include "modules/ModuleTestHost.h"
#include "modules/ModulatorTestTools.h"
#include "modules/modulators/LFO.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::CounterAfterRestart;
using tv::test::kRandomScale;
using tv::test::ModuleTestHost;
using tv::test::NextState;
using tv::test::Period;
using tv::test::StartClock;
using P = LFO::Param;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The wave value at phase ph with shape s.
double Wave(int waveform, double s, double ph)
{
    switch (waveform) {
    case LFO::kSinoid: {
        const double x = kTwoPi * ph;
        return std::sin(x - s * std::sin(x));
    }
    case LFO::kTrapezoid: {
        if (s == -1.0)
            return 1.0 - 2.0 * ph;
        if (s == 1.0)
            return 2.0 * ph - 1.0;
        const double m = (s + 1.0) / 2.0;
        return ph < m ? 2.0 * ph / m - 1.0 : 1.0 - 2.0 * (ph - m) / (1.0 - m);
    }
    case LFO::kPulse:
        return ph < (s + 1.0) / 2.0 ? 1.0 : -1.0;
    default:
        return 0.0;
    }
}

// 1 - counter x phase step + offset, wrapped when above 1; the phase step is
// 1 / (period - 1).
double Phase(long counter, long period, double offset)
{
    double ph = 1.0 - static_cast<double>(counter) * (1.0 / static_cast<double>(period - 1)) + offset;
    return ph > 1.0 ? ph - 1.0 : ph;
}

// An LFO run through the module host with its restart input connected.
struct Lfo {
    explicit Lfo(double sampleRate = 48000.0) : m(kTypeLFO, sampleRate), restart(m.Connect(P::kRestart)) {}

    void ToBlockStart() { tv::test::ToBlockStart(m); }
    // Restarts at the next block start; element k of the result is output
    // `index` of the k-th sample from the restart (k = 0: the restart sample).
    // `low` is what the gate reads at the tick before.
    std::vector<double> FromRestart(long n, int index = 0, double low = 0.0)
    {
        restart = low; // a tick sees the gate low first
        ToBlockStart();
        m.Step();
        ToBlockStart();
        restart = 1.0;
        m.Step(); // publishes what was computed before the restart
        return m.Run(n, kSignalMod, index);
    }

    ModuleTestHost m;
    double& restart;
};

} // namespace

TEST(LFO, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeLFO);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 5);
    EXPECT_EQ(d.modPortParams, (std::vector<int>{P::kRateMod, P::kLevelMod}));
    EXPECT_EQ(d.gatePortParams, (std::vector<int>{P::kRestart}));
    EXPECT_EQ(d.modOutputs, 2);
    EXPECT_EQ(d.gateOutputs, 1);
    EXPECT_EQ(d.paramsUsed, 11);
    EXPECT_EQ(d.modLetters[0], '\0') << "the bipolar output has no letter";
    EXPECT_EQ(d.modLetters[1], '+');
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[0], "");
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[1], "(positive)");
    EXPECT_EQ(d.gateLetters[0], 'A');

    struct Row {
        int index;
        double min, max, def, step, shape;
    };
    const Row rows[] = {
        {P::kShape, -1, 1, 0, 0.01, 1},       {P::kPhaseOffset, 0, 1, 0, 1.0 / 360.0, 1},
        {P::kRate, 0.001, 100, 5.5, 0.01, 4}, {P::kRateModDepth, -1, 1, 0, 0.01, 1},
        {P::kLevel, 0, 1, 1, 0.01, 1},        {P::kLevelModDepth, -1, 1, 0, 0.01, 1},
    };
    for (const Row& r : rows) {
        const IParameter& p = m.Record(r.index);
        EXPECT_EQ(p.GetType(), IParameter::kTypeDouble) << r.index;
        EXPECT_EQ(p.GetMin(), r.min) << r.index;
        EXPECT_EQ(p.GetMax(), r.max) << r.index;
        EXPECT_EQ(p.GetDefault(), r.def) << r.index;
        EXPECT_EQ(p.GetStep(), r.step) << r.index;
        EXPECT_EQ(p.GetShape(), r.shape) << r.index;
    }
    EXPECT_EQ(m.Record(P::kPhaseOffset).GetDisplayCallback(), &DisplayDegrees);
    EXPECT_EQ(m.Record(P::kRate).GetPrecision(), 2);

    const char* waves[] = {"Sinoid", "Trapezoid", "Pulse", "Random"};
    ASSERT_EQ(m.Record(P::kWaveform).NDisplayTexts(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(m.Record(P::kWaveform).DisplayTextForValue(i), waves[i]);
    const IParameter& sync = m.Record(P::kTempoSync);
    ASSERT_EQ(sync.NDisplayTexts(), 21);
    EXPECT_EQ(sync.GetDefault(), 0.0);
    EXPECT_STREQ(sync.DisplayTextForValue(0), "off");
    for (int n = 1; n <= kNumTempoDivisions; ++n)
        EXPECT_STREQ(sync.DisplayTextForValue(n), TempoClock::kDivisionNames[n - 1]) << n;
}

TEST(LFO, PeriodsFollowTheRateLaw)
{
    struct Case {
        double sampleRate, rate;
        double depth, input; // rate modulation (not connected when depth and input are 0)
        double effectiveRate;
    };
    const Case cases[] = {
        {48000.0, 1.0, 0, 0, 1.0}, // 48000 samples
        {44100.0, 5.5, 0, 0, 5.5},         {44100.0, 100.0, 0, 0, 100.0},
        {192000.0, 0.37, 0, 0, 0.37},      {48000.0, 1.0, 0.5, 1.0, 7.25}, // + 100 x 0.5^4 = 6.25 Hz
        {48000.0, 10.0, -0.5, 1.0, 3.75},                                  // - 6.25 Hz
        {48000.0, 10.0, -0.5, -1.0, 3.75},                                 // the input's sign does not matter
        {48000.0, 50.0, 1.0, 1.0, 100.0},                                  // held at 100 Hz
        {48000.0, 1.0, -1.0, 0.8, 0.001},                                  // held at 0.001 Hz
    };
    EXPECT_EQ(Period(1.0, 48000.0), 48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.rate << " Hz at " << c.sampleRate << ", depth " << c.depth << " input " << c.input);
        ModuleTestHost m(kTypeLFO, c.sampleRate);
        m.SetParam(P::kWaveform, LFO::kTrapezoid);
        m.SetParam(P::kShape, 1.0); // a rising ramp: the positive output is the phase
        m.SetParam(P::kRate, c.rate);
        if (c.depth != 0.0) {
            m.SetParam(P::kRateModDepth, c.depth);
            m.Connect(P::kRateMod) = c.input;
        }
        const long period = Period(c.effectiveRate, c.sampleRate);
        if (period <= 200000) {
            // Samples between two wraps of the phase.
            const std::vector<double> ph = m.Run(2 * period + 3 * m.BlockLength() + 2, kSignalMod, 1);
            std::vector<long> wraps;
            for (std::size_t i = 2 * static_cast<std::size_t>(m.BlockLength()); i < ph.size(); ++i)
                if (ph[i] < ph[i - 1])
                    wraps.push_back(static_cast<long>(i));
            ASSERT_GE(wraps.size(), 2u);
            EXPECT_EQ(wraps[1] - wraps[0], period);
        } else {
            // The phase step 1 / (period - 1), over a stretch without a wrap.
            const std::vector<double> ph = m.Run(30000, kSignalMod, 1);
            const double step = (ph[29999] - ph[9999]) / 20000.0;
            EXPECT_NEAR(1.0 + 1.0 / step, static_cast<double>(period), 0.5);
        }
    }
}

TEST(LFO, EveryWaveformAtKnownPhases)
{
    // 99.79 Hz at 48 kHz: a period of 481 samples, phase step 1/480.
    const double rate = 48000.0 / 481.0;
    const long period = 481;
    ASSERT_EQ(Period(rate, 48000.0), period);
    struct Case {
        int waveform;
        double shape, offset;
    };
    const Case cases[] = {
        {LFO::kSinoid, 0.0, 0.0},    {LFO::kSinoid, 0.5, 0.0},     {LFO::kSinoid, -0.8, 0.25},
        {LFO::kTrapezoid, 0.0, 0.0}, {LFO::kTrapezoid, -1.0, 0.0}, {LFO::kTrapezoid, 1.0, 0.0},
        {LFO::kTrapezoid, 0.5, 0.1}, {LFO::kPulse, 0.0, 0.0},      {LFO::kPulse, -1.0, 0.0},
        {LFO::kPulse, 1.0, 0.0},     {LFO::kPulse, -0.5, 0.75},    {7, 0.3, 0.0}, // no such wave: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "wave " << c.waveform << " shape " << c.shape << " offset " << c.offset);
        Lfo lfo;
        lfo.m.SetParam(P::kWaveform, c.waveform);
        lfo.m.SetParam(P::kShape, c.shape);
        lfo.m.SetParam(P::kPhaseOffset, c.offset);
        lfo.m.SetParam(P::kRate, rate);
        lfo.m.SetParam(P::kLevel, 0.75);
        lfo.m.Run(1000, kSignalMod);
        const std::vector<double> bipolar = lfo.FromRestart(2 * period + 1, 0);
        const std::vector<double> positive = lfo.FromRestart(2 * period + 1, 1);
        for (long k = 0; k <= 2 * period; ++k) {
            const double v = Wave(c.waveform, c.shape, Phase(CounterAfterRestart(k, period), period, c.offset));
            ASSERT_NEAR(bipolar[static_cast<std::size_t>(k)], 0.75 * v, 1e-12) << k;
            ASSERT_NEAR(positive[static_cast<std::size_t>(k)], 0.75 * 0.5 * (v + 1.0), 1e-12) << k;
        }
    }

    // Spot values at phases that are exact multiples of the step 1/480.
    struct Spot {
        int waveform;
        double shape;
        long k; // samples after the restart: phase (k - 1) / 480
        double value;
    };
    const Spot spots[] = {
        {LFO::kSinoid, 0.0, 121, 1.0},     {LFO::kSinoid, 0.0, 361, -1.0},   {LFO::kSinoid, 0.5, 241, 0.0},
        {LFO::kTrapezoid, 0.0, 1, -1.0},   {LFO::kTrapezoid, 0.0, 241, 1.0}, {LFO::kTrapezoid, 0.0, 121, 0.0},
        {LFO::kTrapezoid, -1.0, 121, 0.5}, {LFO::kTrapezoid, 1.0, 361, 0.5}, {LFO::kTrapezoid, 0.5, 361, 1.0},
        {LFO::kPulse, 0.0, 240, 1.0},      {LFO::kPulse, 0.0, 242, -1.0},    {LFO::kPulse, -1.0, 1, -1.0},
        {LFO::kPulse, -1.0, 0, 1.0},       {LFO::kPulse, 1.0, 480, 1.0},     {LFO::kPulse, 1.0, 481, -1.0},
    };
    for (const Spot& s : spots) {
        Lfo lfo;
        lfo.m.SetParam(P::kWaveform, s.waveform);
        lfo.m.SetParam(P::kShape, s.shape);
        lfo.m.SetParam(P::kRate, rate);
        const std::vector<double> y = lfo.FromRestart(s.k + 1);
        EXPECT_NEAR(y[static_cast<std::size_t>(s.k)], s.value, 1e-12)
            << "wave " << s.waveform << " shape " << s.shape << " sample " << s.k;
    }
}

TEST(LFO, PhaseOffsetStartsTheCycleLaterAndWidensTheGate)
{
    // Offset 0.25 ("90"): the sample after the restart sits a quarter in;
    // the gate is high for (1 + 0.25) / 2 = 62.5 % of the ticks.
    Lfo lfo(44100.0);
    lfo.m.SetParam(P::kWaveform, LFO::kTrapezoid);
    lfo.m.SetParam(P::kShape, 1.0);
    lfo.m.SetParam(P::kRate, 1.0);
    lfo.m.SetParam(P::kPhaseOffset, 0.25);
    const std::vector<double> y = lfo.FromRestart(3, 1);
    EXPECT_NEAR(y[0], 0.25 - 1.0 / 44099.0, 1e-12);
    EXPECT_DOUBLE_EQ(y[1], 0.25);

    const long L = lfo.m.BlockLength();
    long high = 0, ticks = 0;
    for (int t = 0; t < 4000; ++t) {
        lfo.m.Run(L, kSignalMod);
        high += lfo.m.Output(kSignalGate, 0) == 1.0;
        ++ticks;
    }
    EXPECT_NEAR(static_cast<double>(high) / ticks, 0.625, 0.003);
}

TEST(LFO, ANaNOnTheRestartGateDoesNotHideTheNextRise)
{
    Lfo clean, afterNaN;
    EXPECT_EQ(afterNaN.FromRestart(1000, 0, std::nan("")), clean.FromRestart(1000));
}

TEST(LFO, RandomDrawsAtWrapsAndRestartsFromOneSequence)
{
    // Each value holds for a cycle; the restart and every wrap draw anew.
    {
        Lfo a;
        a.m.SetParam(P::kWaveform, LFO::kRandom);
        a.m.SetParam(P::kRate, 100.0); // 480 samples
        std::vector<double> drawn;
        const std::vector<double> y = a.FromRestart(3 * 480 + 10);
        for (std::size_t i = 0; i < y.size(); ++i)
            if (i == 0 || y[i] != y[i - 1])
                drawn.push_back(y[i]);
        EXPECT_EQ(drawn.size(), 4u) << "the restart and three wraps";
    }
    // Two instances, running side by side with restarts of their own, take
    // consecutive values of the one sequence in the order they draw.
    Lfo a, b;
    a.m.SetParam(P::kWaveform, LFO::kRandom);
    b.m.SetParam(P::kWaveform, LFO::kRandom);
    a.m.SetParam(P::kRate, 100.0);
    b.m.SetParam(P::kRate, 37.0);
    std::vector<double> drawn;
    double lastA = 0.0, lastB = 0.0;
    for (long n = 0; n < 6000; ++n) {
        a.restart = n >= 2000 && n < 2100 ? 1.0 : 0.0;
        b.restart = n >= 3000 && n < 3100 ? 1.0 : 0.0;
        a.m.Step();
        b.m.Step();
        for (auto [m, last] : {std::pair{&a.m, &lastA}, std::pair{&b.m, &lastB}})
            if (m->Output(kSignalMod, 0) != *last)
                drawn.push_back(*last = m->Output(kSignalMod, 0));
    }
    // 6000 samples: 13 wraps and a restart of one, 5 wraps and a restart of the other.
    EXPECT_GE(drawn.size(), 18u);
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        const auto prev = static_cast<std::int32_t>(std::llround(drawn[i - 1] / kRandomScale));
        EXPECT_EQ(drawn[i], NextState(prev) * kRandomScale) << i;
        EXPECT_LE(std::abs(drawn[i]), 1.0);
    }
}

TEST(LFO, LevelModulationOpensOrClosesTheLevel)
{
    struct Case {
        double level, depth, input, amplitude;
    };
    const Case cases[] = {
        {1.0, 1.0, 0.0, 0.0},  {1.0, 1.0, 1.0, 1.0},  {1.0, 1.0, 0.5, 0.5},  {0.8, 0.5, 0.0, 0.4},
        {1.0, -1.0, 1.0, 0.0}, {1.0, -1.0, 0.0, 1.0}, {0.6, -0.5, 1.0, 0.3}, {0.5, 0.0, 0.0, 0.5},
    };
    for (const Case& c : cases) {
        Lfo lfo;
        lfo.m.SetParam(P::kWaveform, LFO::kPulse);
        lfo.m.SetParam(P::kShape, 0.98); // 1 for 99 % of the cycle
        lfo.m.SetParam(P::kRate, 1.0);
        lfo.m.SetParam(P::kLevel, c.level);
        lfo.m.SetParam(P::kLevelModDepth, c.depth);
        lfo.m.Connect(P::kLevelMod) = c.input;
        const std::vector<double> y0 = lfo.FromRestart(100, 0);
        const std::vector<double> y1 = lfo.FromRestart(100, 1);
        EXPECT_NEAR(y0[50], c.amplitude, 1e-12) << c.level << " " << c.depth << " " << c.input;
        EXPECT_NEAR(y1[50], c.amplitude, 1e-12) << c.level << " " << c.depth << " " << c.input;
    }
}

TEST(LFO, LedLightsInTheFirstHalf)
{
    Lfo lfo;
    lfo.m.SetParam(P::kRate, 1.0); // 48000 samples, 1000 blocks
    tv::test::RecordingDisplay& led = lfo.m.ShowPanel(1);
    lfo.FromRestart(10 * lfo.m.BlockLength());
    lfo.m.Get().UpdateDisplay();
    EXPECT_FALSE(led.hidden[0]);
    lfo.m.Run(600 * lfo.m.BlockLength(), kSignalMod);
    lfo.m.Get().UpdateDisplay();
    EXPECT_TRUE(led.hidden[0]);
    lfo.m.Run(400 * lfo.m.BlockLength(), kSignalMod);
    lfo.m.Get().UpdateDisplay();
    EXPECT_FALSE(led.hidden[0]);

    tv::test::RecordingDisplay& two = lfo.m.ShowPanel(2);
    lfo.m.Run(600 * lfo.m.BlockLength(), kSignalMod);
    lfo.m.Get().UpdateDisplay();
    EXPECT_FALSE(two.hidden[0]) << "a panel of two display controls gets no update";
}

TEST(LFO, ASilentVoiceMovesOnByWholeBlocks)
{
    struct Case {
        double rate;
        int silentBlocks;
    };
    // 100 Hz wraps several times while silent; 1 Hz not at all.
    const Case cases[] = {{100.0, 37}, {100.0, 1}, {1.0, 250}, {7.3, 123}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.silentBlocks << " silent blocks");
        Lfo lfo;
        const long L = lfo.m.BlockLength();
        const long period = Period(c.rate, 48000.0);
        lfo.m.SetParam(P::kWaveform, LFO::kTrapezoid);
        lfo.m.SetParam(P::kShape, 1.0);
        lfo.m.SetParam(P::kRate, c.rate);
        lfo.FromRestart(0);
        const long restartAt = lfo.m.SamplesRun() - 1;
        // A sounding step computes sample k = (samples run) - restartAt and
        // publishes the sample before it.
        const auto check = [&](long steps) {
            for (long i = 0; i < steps; ++i) {
                const long k = lfo.m.SamplesRun() - restartAt;
                lfo.m.Step();
                ASSERT_NEAR(lfo.m.Output(kSignalMod, 1), Phase(CounterAfterRestart(k - 1, period), period, 0.0), 1e-12)
                    << "sample " << k;
            }
        };
        check(7 * L + 5);
        lfo.ToBlockStart();
        lfo.m.SetSounding(false);
        lfo.m.Run(c.silentBlocks * L, kSignalMod);
        lfo.m.SetSounding(true);
        lfo.m.Step(); // publishes the value computed before the silence
        check(3 * period / 2);
    }
}

TEST(LFO, SyncedToADivisionOfTheClock)
{
    // The module host's own clock at 100 beats per minute, "1/8T" (1/3 beat,
    // 9600 samples at 48 kHz).
    constexpr int kDivision = 14;
    ModuleTestHost m(kTypeLFO, 48000.0);
    const long B = m.BlockLength();
    StartClock(m, 100.0);
    double& restart = m.Connect(P::kRestart);
    double& rateMod = m.Connect(P::kRateMod);
    m.SetParam(P::kWaveform, LFO::kTrapezoid);
    m.SetParam(P::kShape, 1.0);
    m.SetParam(P::kRateModDepth, 1.0);
    m.SetParam(P::kTempoSync, kDivision + 1);
    ASSERT_EQ(m.Clock().Reload(kDivision), 9600);

    // At every tick the counter becomes the division's countdown x 2B; it
    // then counts down by one per sample. Restarts and rate modulation change
    // nothing; neither does a silent stretch.
    const std::int64_t period = 9600 * 2 * B;
    std::int64_t counter = 0;
    double previous = 0.0;
    const auto check = [&](long samples, bool changeInputs) {
        for (long n = 0; n < samples; ++n) {
            if (m.SamplesRun() % B == 0) {
                counter = static_cast<std::int64_t>(m.Clock().Countdown(kDivision)) * 2 * B;
                if (changeInputs) {
                    restart = static_cast<double>(m.SamplesRun() / B % 2);
                    rateMod = static_cast<double>(m.SamplesRun() / B % 3) * 0.4;
                }
            }
            const double computed = 1.0 - static_cast<double>(counter) / static_cast<double>(period - 1);
            m.Step();
            if (n > 0) {
                ASSERT_NEAR(m.Output(kSignalMod, 1), previous, 1e-12) << m.SamplesRun();
            }
            previous = computed;
            --counter;
        }
    };
    check(25000, true);
    while (m.SamplesRun() % B != 0)
        m.Step();
    m.SetSounding(false);
    m.Run(70 * B, kSignalMod);
    m.SetSounding(true);
    check(3 * B, false);

    // Back to "off": the rate (5.5 Hz, 8727 samples) applies at once.
    rateMod = 0.0;
    restart = 0.0;
    m.SetParam(P::kTempoSync, 0.0);
    const std::vector<double> y = m.Run(3, kSignalMod, 1);
    EXPECT_NEAR(y[2] - y[1], 1.0 / 8726.0, 1e-12);
}

TEST(LFO, SyncedCounterKeepsItsRangeAtSlowTempoAndHighRate)
{
    // "4/1" at 20 beats per minute and 192 kHz: 9216000 samples, times 2 x
    // 192 per block is beyond 32 bits.
    ModuleTestHost m(kTypeLFO, 192000.0);
    StartClock(m, 20.0);
    m.SetParam(P::kWaveform, LFO::kTrapezoid);
    m.SetParam(P::kShape, 1.0);
    m.SetParam(P::kTempoSync, 1.0);
    ASSERT_EQ(m.Clock().Reload(0), 9216000);
    tv::test::RecordingDisplay& led = m.ShowPanel(1);
    m.Run(10 * m.BlockLength(), kSignalMod);
    const double countdown = m.Clock().Countdown(0);
    m.Run(2, kSignalMod, 1);
    const double ph = m.Output(kSignalMod, 1);
    EXPECT_GE(ph, 0.0);
    EXPECT_NEAR(ph, 1.0 - countdown / 9216000.0, 1e-6);
    m.Get().UpdateDisplay();
    EXPECT_FALSE(led.hidden[0]) << "first half of the division";
}

// --- Synced staircase in the engine, with the host's time information -------

namespace {

vst::TimeInfo gTime{};

vst::intptr TimeHost(vst::Effect*, vst::int32 opcode, vst::int32, vst::intptr, void*, float)
{
    return opcode == vst::kHostGetTime ? reinterpret_cast<vst::intptr>(&gTime) : 0;
}

// Voice 0's module in slot 1: records what the LFO of slot 0 publishes each
// sample and what the tempo clock holds at each control tick.
class Probe : public Module {
public:
    struct Tick {
        long sample; // index of the block's first sample
        int countdown, reload;
    };
    Probe(ModuleDescriptor* d, PolyVoice* v, Tarnvale* plug, int division)
        : Module(d, v, plug), mPlug(plug), mDivision(division)
    {
    }
    void ControlTick(bool) override
    {
        ticks.push_back(
            {static_cast<long>(out.size()), mPlug->Clock().Countdown(mDivision), mPlug->Clock().Reload(mDivision)});
    }
    void ProcessSample() override { out.push_back(*mPlug->Voice(0).OwnModule(0)->PublishedValue(kSignalMod, 1)); }

    std::vector<Tick> ticks;
    std::vector<double> out; // out[j]: the LFO's value computed on sample j - 1

private:
    Tarnvale* mPlug;
    int mDivision;
};

} // namespace

TEST(LFO, SyncedStaircaseFollowsTheHostTempo)
{
    struct Case {
        double bpm;
        int division;
    };
    const Case cases[] = {{120.0, 9}, {90.0, 14}, {140.5, 13}, {60.0, 4}, {174.0, 19}, {100.0, 11}};
    constexpr double kRate = 44100.0;
    constexpr int kHostBlock = 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bpm << " bpm, " << TempoClock::kDivisionNames[c.division]);
        Tarnvale plug(&TimeHost, ModuleRegistry(), tv::test::TestSettingsFile());
        plug.HostHasEffect();
        vst::Effect* fx = plug.GetEffect();
        fx->dispatcher(fx, vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        fx->dispatcher(fx, vst::kSetBlockSize, 0, kHostBlock, nullptr, 0.0f);
        fx->dispatcher(fx, vst::kMainsChanged, 0, 1, nullptr, 0.0f);
        for (int s = 0; s < kNumSlots; ++s)
            plug.SetModuleType(s, kTypeEmpty, false, false);
        plug.SetModuleType(0, kTypeLFO, false, false);
        plug.SetModuleType(1, kTypeOscillator, false, true);
        auto owned = std::make_unique<Probe>(&plug.Descriptor(1), &plug.Voice(0), &plug, c.division);
        Probe* probe = owned.get();
        plug.Voice(0).SetOwnModule(1, std::move(owned));
        plug.Voice(0).RebuildRunList();
        const auto set = [&](int i, double v) {
            plug.GetParamEx(i)->Set(v);
            plug.OnParamChange(i);
        };
        set(P::kWaveform, LFO::kTrapezoid);
        set(P::kShape, 1.0); // the positive output is the phase
        set(P::kTempoSync, c.division + 1);
        plug.NoteOn(60, 100);

        const double samplesPerBeat = 60.0 / c.bpm * kRate;
        const double divisionSamples = samplesPerBeat * TempoClock::kDivisionBeats[c.division];
        const long B = plug.ControlBlockLength();
        std::vector<double> in(kHostBlock, 0.0), outL(kHostBlock), outR(kHostBlock);
        double* ins[2] = {in.data(), in.data()};
        double* outs[2] = {outL.data(), outR.data()};
        // Stopped for a few calls, then playing from the song's start.
        const long calls = static_cast<long>(2.5 * divisionSamples / kHostBlock) + 40;
        long startSample = -1;
        double pos = 0.0;
        for (long call = 0; call < calls; ++call) {
            const bool playing = call >= 8;
            if (playing && startSample < 0)
                startSample = static_cast<long>(probe->out.size());
            gTime = vst::TimeInfo{};
            gTime.samplePos = pos;
            gTime.ppqPos = pos / samplesPerBeat;
            gTime.tempo = c.bpm;
            gTime.sampleRate = kRate;
            gTime.flags = vst::kTempoValid | vst::kPpqPosValid | (playing ? vst::kTransportPlaying : 0);
            plug.ProcessBlock(ins, outs, kHostBlock);
            if (playing)
                pos += kHostBlock;
        }
        ASSERT_GT(startSample, 0);

        // Per sample: the phase from the countdown and reload at the block's
        // tick, one sample on per sample (out[j + 1] holds sample j).
        int checkedTicks = 0;
        for (const Probe::Tick& t : probe->ticks) {
            if (t.sample < startSample + B || t.sample + B + 1 >= static_cast<long>(probe->out.size()))
                continue;
            const double period = static_cast<double>(t.reload) * 2.0 * B;
            for (long j = 0; j < B; ++j) {
                const double counter = static_cast<double>(t.countdown) * 2.0 * B - j;
                ASSERT_NEAR(probe->out[static_cast<std::size_t>(t.sample + j + 1)], 1.0 - counter / (period - 1.0),
                            1e-12)
                    << "block at " << t.sample << ", sample " << j;
            }
            // At the tick the phase is where the song stands in the division,
            // computed from the host's tempo alone.
            const double song = static_cast<double>(t.sample - startSample);
            const double position = song / divisionSamples - std::floor(song / divisionSamples);
            double d = std::abs(probe->out[static_cast<std::size_t>(t.sample + 1)] - position);
            d = std::min(d, 1.0 - d);
            ASSERT_LT(d, 3.0 / divisionSamples) << "block at " << t.sample;
            ++checkedTicks;
        }
        EXPECT_GT(checkedTicks, 2 * static_cast<int>(divisionSamples / B));
    }
}
