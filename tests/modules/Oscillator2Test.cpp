// Dual Oscillator (type 25): the pitch of each oscillator, each choosing its
// table from its own increment, the waves and widths of both outputs, the
// sync outputs, and the two noise draws per sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <vector>

#include "core/ModuleDescriptor.h"
#include "framework/IParameter.h"
#include "host/Analysis.h"
#include "modules/ModuleTestHost.h"
#include "modules/OscTestTools.h"
#include "dsp/OscTables.h"
#include "modules/oscillators/Oscillator2.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::Increment;
using tv::test::LevelFor;
using tv::test::ModuleTestHost;
using tv::test::Played;
using tv::test::PulseFrequency;
using P = Oscillator2::Param;

constexpr double kRate = 48000.0;
constexpr int kA = 0; // output indices
constexpr int kB = 1;

TEST(Oscillator2, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeOscillator2);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 1);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.modPortParams, (std::vector<int>{9, 11}));
    EXPECT_TRUE(d.audioPortParams.empty() && d.gatePortParams.empty() && d.syncPortParams.empty());
    EXPECT_EQ(d.audioOutputs, 2);
    EXPECT_EQ(d.syncOutputs, 2);
    EXPECT_STREQ(d.GetOutputLetters(kSignalAudio), "AB");
    EXPECT_TRUE(d.audioOutputNames.empty());
    EXPECT_EQ(d.paramsUsed, 12);

    for (int i : {P::kWaveA, P::kWaveB}) {
        EXPECT_EQ(m.Record(i).GetDefault(), 1.0);
        EXPECT_STREQ(m.Record(i).DisplayTextForValue(4), "Noise");
    }
    char text[IParameter::kDisplayBufferLength];
    m.Record(P::kFineB).ParamDisplayText(-128.0, false, text, true);
    EXPECT_STREQ(text, "-100");
    m.Record(P::kPitchModBDepth).ParamDisplayText(6144.0, false, text, true);
    EXPECT_STREQ(text, "4.00");
    EXPECT_EQ(m.Record(P::kCoarseB).GetMax(), 24.0);
}

TEST(Oscillator2, SilentUntilTheFirstControlTick)
{
    ModuleTestHost m(kTypeOscillator2);
    m.SetParam(P::kWaveB, Oscillator2::kNoise);
    for (int n = 0; n < 3; ++n) {
        m.Get().ProcessSample();
        for (int i : {kA, kB}) {
            EXPECT_EQ(m.Output(kSignalAudio, i), 0.0);
            EXPECT_EQ(m.Output(kSignalSync, i), 0.0);
        }
    }
}

// Each oscillator on the voice's pitch with its own coarse, fine and pitch
// modulation; each sync output pulses once per cycle of its own oscillator.
TEST(Oscillator2, PitchOfEachOscillator)
{
    struct Case {
        double coarseA, fineA, depthA, modA;
        double coarseB, fineB, depthB, modB;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 12, 0, 0, 0},        {-12, 0, 0, 0, 7, 0, 0, 0},
        {0, 128, 0, 0, 0, -64, 0, 0},     {0, 0, 1536, 0.5, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 0, -768, 1.0},
        {24, 0, 1536, 1.0, -24, 0, 0, 0}, {0, 0, 100, 0.3, 0, 0, 100, 0.3},
    };
    const int pitch = 57 * 128;
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeOscillator2, kRate);
        m.SetPitch(pitch);
        m.SetParam(P::kCoarseA, c.coarseA);
        m.SetParam(P::kFineA, c.fineA);
        m.SetParam(P::kPitchModADepth, c.depthA);
        m.Connect(P::kPitchModA) = c.modA;
        m.SetParam(P::kCoarseB, c.coarseB);
        m.SetParam(P::kFineB, c.fineB);
        m.SetParam(P::kPitchModBDepth, c.depthB);
        m.Connect(P::kPitchModB) = c.modB;
        std::vector<double> syncA, syncB;
        for (int n = 0; n < 2 * 48000; ++n) {
            m.Step();
            syncA.push_back(m.Output(kSignalSync, kA));
            syncB.push_back(m.Output(kSignalSync, kB));
        }
        const int pa = static_cast<int>(std::trunc(pitch + c.coarseA * 128 + c.fineA + c.depthA * c.modA));
        const int pb = static_cast<int>(std::trunc(pitch + c.coarseB * 128 + c.fineB + c.depthB * c.modB));
        EXPECT_NEAR(PulseFrequency(syncA, kRate), Played(Increment(pa, kRate), kRate), 0.01) << pa;
        EXPECT_NEAR(PulseFrequency(syncB, kRate), Played(Increment(pb, kRate), kRate), 0.01) << pb;
    }
}

// B an octave above A reads a table two levels higher: its last harmonic is
// the last of that level, and the next one, which A's level would still hold,
// is absent.
TEST(Oscillator2, EachOscillatorChoosesItsOwnTable)
{
    for (double coarseB : {12.0, -12.0}) {
        ModuleTestHost m(kTypeOscillator2, kRate);
        const int pitch = 69 * 128;
        m.SetPitch(pitch);
        m.SetParam(P::kCoarseB, coarseB);
        m.Run(480);
        std::vector<double> a, b;
        for (int n = 0; n < 48000; ++n) {
            m.Step();
            a.push_back(m.Output(kSignalAudio, kA));
            b.push_back(m.Output(kSignalAudio, kB));
        }
        const std::int32_t incA = Increment(pitch, kRate);
        const std::int32_t incB = Increment(pitch + static_cast<int>(coarseB) * 128, kRate);
        const int levelA = LevelFor(incA);
        const int levelB = LevelFor(incB);
        EXPECT_EQ(levelB, coarseB > 0 ? levelA + 2 : levelA - 2);
        for (const auto& [y, inc, level] : {std::tuple{&a, incA, levelA}, std::tuple{&b, incB, levelB}}) {
            const int n = osc::kHarmonics[level];
            const double f = Played(inc, kRate);
            if ((n + 1) * f >= kRate / 2)
                continue;
            // The saw at width 0 is 1.5 times its table: harmonic n has 1.5 x 0.5 x 0.54 / n.
            EXPECT_NEAR(tv::test::DftMagnitude(*y, kRate, n * f), 1.5 * 0.27 / n, 0.001) << "level " << level;
            EXPECT_NEAR(tv::test::DftMagnitude(*y, kRate, (n + 1) * f), 0.0, 0.001) << "level " << level;
        }
    }
}

// Each output's fundamental from its own wave and width: |0.5 + 0.25 e^(i theta)|
// for sine and saw, |sin(theta / 2)| for pulse and triangle, theta the offset
// of the second read point.
TEST(Oscillator2, WavesAndWidthsOfBothOutputs)
{
    struct Case {
        int wave;
        double width;
        double fundamental;
    };
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {Oscillator2::kSine, 0.0, 0.75},
        {Oscillator2::kSine, 1.0, 0.25},
        {Oscillator2::kSaw, 0.5, std::sqrt(0.3125)},
        {Oscillator2::kPulse, 0.0, 1.0},
        {Oscillator2::kPulse, 0.5, r},
        {Oscillator2::kPulse, 1.0, 0.0},
        {Oscillator2::kTriangle, 0.0, 1.0},
        {Oscillator2::kTriangle, 1.0, r},
    };
    const int pitch = 69 * 128;
    const double hz = Played(Increment(pitch, kRate), kRate);
    for (const Case& a : cases) {
        for (const Case& b : cases) {
            if (&a == &b)
                continue;
            ModuleTestHost m(kTypeOscillator2, kRate);
            m.SetPitch(pitch);
            m.SetParam(P::kWaveA, a.wave);
            m.SetParam(P::kWidthA, a.width);
            m.SetParam(P::kWaveB, b.wave);
            m.SetParam(P::kWidthB, b.width);
            m.Run(480);
            std::vector<double> ya, yb;
            for (int n = 0; n < 24000; ++n) {
                m.Step();
                ya.push_back(m.Output(kSignalAudio, kA));
                yb.push_back(m.Output(kSignalAudio, kB));
            }
            EXPECT_NEAR(tv::test::DftMagnitude(ya, kRate, hz), a.fundamental, 0.003) << a.wave << " " << a.width;
            EXPECT_NEAR(tv::test::DftMagnitude(yb, kRate, hz), b.fundamental, 0.003) << b.wave << " " << b.width;
        }
    }
}

// Whenever either wave is noise, A's value and then B's are drawn from the
// shared generator and both pass the one pink filter, so the filter advances
// twice per sample even when A's value is not used.
TEST(Oscillator2, TwoNoiseDrawsPerSampleThroughOnePinkFilter)
{
    struct Case {
        int waveA;
        double widthA, widthB;
    };
    const Case cases[] = {{Oscillator2::kNoise, 0.0, 0.0},
                          {Oscillator2::kNoise, 1.0, 0.3},
                          {Oscillator2::kSaw, 0.0, 1.0},
                          {Oscillator2::kSine, 0.7, 0.6}};
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeOscillator2, kRate);
        m.SetParam(P::kWaveA, c.waveA);
        m.SetParam(P::kWidthA, c.widthA);
        m.SetParam(P::kWaveB, Oscillator2::kNoise);
        m.SetParam(P::kWidthB, c.widthB);
        // The generator's state now; nothing else draws while the module runs.
        std::uint32_t state = static_cast<std::uint32_t>(osc::StepNoiseState());
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        const auto draw = [&](double mix) {
            state *= 16807u;
            const double w = static_cast<std::int32_t>(state) * 4.6566129e-10;
            b0 = 0.99765 * b0 + 0.099046 * w;
            b1 = 0.963 * b1 + 0.2965164 * w;
            b2 = 0.57 * b2 + 1.0526913 * w;
            const double pink = (b0 + b1 + b2 + 0.1848 * w) * 0.25;
            return w + (pink - w) * mix;
        };
        m.Step(); // the tick, then the first draws
        double expectedA = draw(c.widthA);
        double expectedB = draw(c.widthB);
        for (int n = 0; n < 500; ++n) {
            m.Step();
            if (c.waveA == Oscillator2::kNoise) {
                ASSERT_NEAR(m.Output(kSignalAudio, kA), expectedA, 1e-12) << n;
            }
            ASSERT_NEAR(m.Output(kSignalAudio, kB), expectedB, 1e-12) << n;
            expectedA = draw(c.widthA);
            expectedB = draw(c.widthB);
        }
    }
}

// No noise wave: the generator is left alone.
TEST(Oscillator2, NoDrawsWithoutANoiseWave)
{
    ModuleTestHost m(kTypeOscillator2, kRate);
    const std::uint32_t before = static_cast<std::uint32_t>(osc::StepNoiseState());
    m.Run(1000);
    EXPECT_EQ(static_cast<std::uint32_t>(osc::StepNoiseState()), before * 16807u);
}

} // namespace
