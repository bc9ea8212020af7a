// The oscillator core (tables, increments, table choice, noise) and the
// Oscillator module, run on its own through the module rig and as a patch
// through the test host.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/Tarnvale.h"
#include "host/Analysis.h"
#include "host/TestHost.h"
#include "modules/ModuleRig.h"
#include "modules/OscTestTools.h"
#include "modules/oscillators/OscBase.h"
#include "modules/oscillators/Oscillator.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscillatorFace.h"

namespace {

using tv::test::ModuleRig;
using tv::test::PulseFrequency;
using tv::test::SyncPulses;

// Radians in one full turn; the reference sums below build each table point from it.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// One full cycle of the phase in increment units, so an increment is cycle fractions per sample
// times this. A whole table step is 65536 of these units, which makes one cycle 4096 steps.
constexpr double kCycle = 268435456.0; // 2^28

// Opens OscBase's helpers to the tests.
class Probe : public OscBase {
public:
    // Passes null for OscBase's other two arguments. The tests only set a rate and call the two
    // exposed helpers, never the sample path.
    explicit Probe(ModuleDescriptor* desc) : OscBase(desc, nullptr, nullptr) {}
    // These overrides do nothing; no Probe is ever run through a control tick or a sample.
    void ControlTick(bool) override {}
    void ProcessSample() override {}
    void SetParam(unsigned, double) override {}
    using OscBase::ChooseTable;
    using OscBase::IncrementFor;
};

// Reference increment: phase units per sample for hz at rate. For 440 Hz at 48000: 440 × 268435456
// / 48000 = 2460658.35, giving 2460658, or 37 whole table steps.
std::int32_t ExpectedIncrement(double hz, double rate)
{
    // Truncating gives an exact integer, so the tests can compare it to the module's increments
    // with EXPECT_EQ rather than a tolerance.
    return static_cast<std::int32_t>(std::trunc(hz * kCycle / rate));
}

// --- Core -------------------------------------------------------------------

TEST(OscCore, TopLevelIsHalfSineAndHalfCosine)
{
    const osc::WaveTables& t = osc::GetWaveTables();
    // Level 21 holds the fundamental alone: the saw table is a half-amplitude sine and the
    // triangle table a half-amplitude cosine, to within 1e-13 at every point.
    for (int k = 0; k < osc::kTableSize; ++k) {
        const double a = kTwoPi * k / osc::kTableSize;
        ASSERT_NEAR(t.saw[21][k], 0.5 * std::sin(a), 1e-13) << k;
        ASSERT_NEAR(t.triangle[21][k], 0.5 * std::cos(a), 1e-13) << k;
    }
}

TEST(OscCore, TablesHoldTheirHarmonicSums)
{
    const osc::WaveTables& t = osc::GetWaveTables();
    EXPECT_EQ(osc::kHarmonics[0], 2048);
    // Each level has the count of the one below divided by √2, rounded. Level 1: 2048 / 1.41421 =
    // 1448.15 gives 1448; level 2 gives 1024.
    for (int level = 0; level < osc::kLevels; ++level)
        EXPECT_EQ(osc::kHarmonics[level], std::lround(2048.0 / std::pow(std::sqrt(2.0), level))) << level;

    // Level 21 is left out because its single harmonic would make n - 1 zero in the taper below;
    // the first test covers it.
    for (int level : {0, 1, 9, 14, 19, 20}) {
        const int n = osc::kHarmonics[level];
        for (int k : {0, 1, 7, 511, 1024, 2047, 2048, 3001, 4095}) {
            const double x = kTwoPi * k / osc::kTableSize;
            // The saw is the half-amplitude fundamental plus each harmonic j at 0.5 / j. Each
            // harmonic is weighted by a taper that falls from 1 towards 0.54 at harmonic n.
            double saw = 0.5 * std::sin(x);
            for (int j = 2; j <= n; ++j)
                saw +=
                    0.5 * (0.54 + 0.46 * std::cos((j - 1) * (std::numbers::pi / 2.0) / (n - 1))) / j * std::sin(j * x);
            double triangle = 0.0;
            // The triangle uses only odd harmonics, at 0.5 / j² and in cosine phase, with no
            // taper.
            for (int j = 1; j <= n; j += 2)
                triangle += 0.5 / (static_cast<double>(j) * j) * std::cos(j * x);
            EXPECT_NEAR(t.saw[level][k], saw, 1e-10) << "level " << level << " k " << k;
            EXPECT_NEAR(t.triangle[level][k], triangle, 1e-10) << "level " << level << " k " << k;
        }
    }
}

TEST(OscCore, TableLevelFollowsTheHalfOctaveLoop)
{
    struct Case {
        std::int32_t steps; // whole table steps per sample (increment >> 16)
        int level;
    };
    // Fewer than two whole steps, and negative increments, stay at level 0. Each doubling of the
    // steps from there moves two levels up (2 → 3, 4 → 5, 8 → 7, 16 → 9), and 2047 steps and
    // beyond reach the top, 21.
    const Case cases[] = {{0, 0},  {1, 0},    {2, 3},     {3, 4},     {4, 5},      {5, 5}, {8, 7},
                          {16, 9}, {100, 14}, {2047, 21}, {2048, 21}, {30000, 21}, {-3, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(osc::TableLevel(c.steps * 65536), c.level) << c.steps;
        // The low 16 bits never change the level; only whole steps count.
        EXPECT_EQ(osc::TableLevel(c.steps * 65536 + 65535), c.level) << c.steps << " with low bits";
    }
    // Just under two whole steps is still level 0.
    EXPECT_EQ(osc::TableLevel((1 << 17) - 1), 0);
    // The largest increment stays capped at the top level instead of running past the table array.
    EXPECT_EQ(osc::TableLevel(std::numeric_limits<std::int32_t>::max()), 21);
}

TEST(OscCore, ChooseTableBySineTriangleAndOthers)
{
    const osc::WaveTables& t = osc::GetWaveTables();
    const std::int32_t fourSteps = 4 * 65536; // level 5
    // A sine always reads the top table, whatever the increment, even at zero.
    EXPECT_EQ(Probe::ChooseTable(Oscillator::kSine, fourSteps), t.saw[21]);
    EXPECT_EQ(Probe::ChooseTable(Oscillator::kSine, 0), t.saw[21]);
    // The comparisons are by pointer, so the chosen table must be the shared table itself, not a
    // copy.
    EXPECT_EQ(Probe::ChooseTable(Oscillator::kTriangle, fourSteps), t.triangle[5]);
    EXPECT_EQ(Probe::ChooseTable(Oscillator::kSaw, fourSteps), t.saw[5]);
    // A pulse reads the saw table at the increment's level: 100 steps gives level 14.
    EXPECT_EQ(Probe::ChooseTable(Oscillator::kPulse, 100 * 65536), t.saw[14]);
    // Noise is given the fullest saw table.
    EXPECT_EQ(Probe::ChooseTable(Oscillator::kNoise, 0), t.saw[0]);
}

TEST(OscCore, IncrementsPerRateAndClampedIndex)
{
    ModuleDescriptor desc;
    Probe a(&desc);
    Probe b(&desc);
    a.SetSampleRate(44100.0);
    b.SetSampleRate(48000.0);
    // Pitch index 69 × 128 plays 440 Hz; each instance's increment follows its own rate.
    EXPECT_EQ(a.IncrementFor(69 * 128), ExpectedIncrement(440.0, 44100.0));
    EXPECT_EQ(b.IncrementFor(69 * 128), ExpectedIncrement(440.0, 48000.0));
    // Index 0 and kPitchMax are the table's ends, 8.176 Hz and 19912.127 Hz.
    EXPECT_EQ(a.IncrementFor(0), ExpectedIncrement(8.176, 44100.0));
    EXPECT_EQ(a.IncrementFor(kPitchMax), ExpectedIncrement(19912.127, 44100.0));
    // Indices below 0 or above kPitchMax are clamped to the ends, including both int32 extremes.
    EXPECT_EQ(a.IncrementFor(-1), a.IncrementFor(0));
    EXPECT_EQ(a.IncrementFor(std::numeric_limits<std::int32_t>::min()), a.IncrementFor(0));
    EXPECT_EQ(a.IncrementFor(kPitchMax + 1), a.IncrementFor(kPitchMax));
    EXPECT_EQ(a.IncrementFor(std::numeric_limits<std::int32_t>::max()), a.IncrementFor(kPitchMax));

    // An instance at another rate never changes what this one reads.
    b.SetSampleRate(96000.0);
    EXPECT_EQ(a.IncrementFor(69 * 128), ExpectedIncrement(440.0, 44100.0));
    EXPECT_EQ(b.IncrementFor(69 * 128), ExpectedIncrement(440.0, 96000.0));

    // Rates the engine never runs at still give in-range integers.
    Probe slow(&desc);
    slow.SetSampleRate(1000.0);
    // 19912.127 × 268435456 / 1000 is about 5.3e9, beyond int32, and the result saturates at its
    // maximum rather than wrapping.
    EXPECT_EQ(slow.IncrementFor(kPitchMax), std::numeric_limits<std::int32_t>::max());
}

TEST(OscCore, InstancesAtManyRatesOnManyThreads)
{
    // More rates than the cache keeps, so tables are built and dropped while
    // other threads read theirs.
    const double rates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0};
    // Counted atomically because all four threads write it.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n) {
        threads.emplace_back([&, n] {
            ModuleDescriptor desc;
            Probe p(&desc);
            for (int i = 0; i < 150; ++i) {
                // The offset n puts each thread on a different rate at the same time, so several
                // rates are in use at once.
                const double rate = rates[(i + n) % 6];
                p.SetSampleRate(rate);
                // Both ends of the table are checked, so a table built for another rate would
                // show.
                if (p.IncrementFor(69 * 128) != ExpectedIncrement(440.0, rate) ||
                    p.IncrementFor(kPitchMax) != ExpectedIncrement(19912.127, rate))
                    ++wrong;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(OscCore, NoiseStateSequence)
{
    std::uint32_t s = 1;
    const std::int32_t expected[] = {16807, 282475249, 1622647863, -1199696159};
    for (std::int32_t e : expected) {
        // From seed 1 the first two states are 16807 and 16807 squared. The fourth is negative as
        // an int32, so the unsigned state uses its top bit.
        s = osc::NextNoiseState(s);
        EXPECT_EQ(static_cast<std::int32_t>(s), e);
    }
}

TEST(OscCore, SharedNoiseStateLosesNoStepAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kSteps = 20000;
    // StepNoiseState advances a process-wide state and returns the new value; this first call
    // gives the starting point.
    const std::int32_t start = osc::StepNoiseState();
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n)
        threads.emplace_back([] {
            for (int i = 0; i < kSteps; ++i)
                osc::StepNoiseState();
        });
    for (std::thread& t : threads)
        t.join();
    std::uint32_t expected = static_cast<std::uint32_t>(start);
    // One step more than the threads made, for the call in the check below, which steps once more.
    // Any step lost between threads would leave that call's value elsewhere in the sequence.
    for (int i = 0; i < kThreads * kSteps + 1; ++i)
        expected = osc::NextNoiseState(expected);
    EXPECT_EQ(osc::StepNoiseState(), static_cast<std::int32_t>(expected));
}

TEST(OscCore, PinkBlend)
{
    // The first noise value from seed 1, scaled to the noise range.
    const double w = 16807 * osc::kNoiseScale;
    // From a fresh filter the pink value is w x (0.099046 + 0.2965164 + 1.0526913 + 0.1848) / 4.
    EXPECT_DOUBLE_EQ(osc::PinkFilter().Next(w, 1.0), w * 0.408263425);
    // Mix 0 passes the white input through unchanged.
    EXPECT_DOUBLE_EQ(osc::PinkFilter().Next(w, 0.0), w);

    // Warm one filter up, then compare the blends from copies of its state.
    osc::PinkFilter warm;
    std::uint32_t s = 1;
    for (int i = 0; i < 100; ++i) {
        s = osc::NextNoiseState(s);
        // Warming the filter with a real noise sequence gives it a non-zero internal state for the
        // blends below.
        warm.Next(static_cast<std::int32_t>(s) * osc::kNoiseScale, 0.3);
    }
    const double x = -0.25;
    // Each blend runs on a copy of the warm filter, so every call starts from the same state and
    // Next's update never leaks into the next call.
    const auto blend = [&](double mix) { return osc::PinkFilter(warm).Next(x, mix); };
    EXPECT_DOUBLE_EQ(blend(0.0), x);
    // The output is a straight line between white (mix 0) and pink (mix 1).
    EXPECT_DOUBLE_EQ(blend(0.5), (blend(0.0) + blend(1.0)) / 2.0);
    // Mix is clamped to 0..1, and a NaN mix counts as 0.
    EXPECT_DOUBLE_EQ(blend(7.0), blend(1.0));
    EXPECT_DOUBLE_EQ(blend(-2.0), blend(0.0));
    EXPECT_DOUBLE_EQ(blend(std::nan("")), blend(0.0));
}

// --- Oscillator module -------------------------------------------------------

TEST(Oscillator, DescriptionAndParameterBlock)
{
    ModuleRig rig(kTypeOscillator);
    const ModuleDescriptor& d = rig.Plug().Descriptor(ModuleRig::kSlot);
    EXPECT_EQ(d.category, 1);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.audioOutputs, 1);
    EXPECT_EQ(d.syncOutputs, 1);
    EXPECT_EQ(d.modOutputs + d.gateOutputs, 0);
    // The modulation, gate and sync inputs are the parameters at these indices.
    EXPECT_EQ(d.modPortParams, (std::vector<int>{3, 7, 9, 12}));
    EXPECT_EQ(d.gatePortParams, (std::vector<int>{13}));
    EXPECT_EQ(d.syncPortParams, (std::vector<int>{10}));
    EXPECT_EQ(d.paramsUsed, 14);
    EXPECT_EQ(d.extraParamsUsed, 0);
    EXPECT_STREQ(d.longName, "Oscillator 1");
    EXPECT_STREQ(d.shortName, "Osc-1");

    Tarnvale& plug = rig.Plug();
    char text[IParameter::kDisplayBufferLength];
    IParameter* wave = plug.GetParamEx(OscillatorFace::kWave);
    EXPECT_STREQ(wave->GetName(), "M:0 P:0");
    EXPECT_EQ(wave->Value(), 1.0);
    // Wave value 4 is shown as "Noise"; the range tests below use waves 0 to 4.
    EXPECT_STREQ(wave->DisplayTextForValue(4), "Noise");
    IParameter* coarse = plug.GetParamEx(OscillatorFace::kCoarse);
    EXPECT_EQ(coarse->GetType(), IParameter::kTypeInt);
    EXPECT_EQ(coarse->GetMin(), -24.0);
    IParameter* fine = plug.GetParamEx(OscillatorFace::kFine);
    fine->ParamDisplayText(64.0, false, text, true);
    // Fine runs 128 per semitone (see the 233.082 Hz case below), so 64 shows as 50 cents.
    EXPECT_STREQ(text, "50");
    IParameter* depth = plug.GetParamEx(OscillatorFace::kPitchMod1Depth);
    // A depth of 1536 is one octave for a full modulation of 1 (12 semitones × 128), shown as
    // 1.00; the largest is 6145.
    EXPECT_EQ(depth->GetMax(), 6145.0);
    depth->ParamDisplayText(1536.0, false, text, true);
    EXPECT_STREQ(text, "1.00");
    IParameter* phase = plug.GetParamEx(OscillatorFace::kStartPhase);
    EXPECT_DOUBLE_EQ(phase->GetStep(), 1.0 / 360.0);
    phase->ParamDisplayText(0.5, false, text, true);
    // The start phase is a fraction of a cycle, shown in degrees: 0.5 is 180.
    EXPECT_STREQ(text, "180");
}

TEST(Oscillator, SilentUntilTheFirstControlTick)
{
    ModuleRig rig(kTypeOscillator);
    for (int i = 0; i < 5; ++i) {
        // Calling the module directly, without any of the rig's control ticks, must leave both
        // outputs at exactly zero.
        rig.Get().ProcessSample();
        EXPECT_EQ(rig.Output(kSignalAudio), 0.0);
        EXPECT_EQ(rig.Output(kSignalSync), 0.0);
    }
    rig.Run(200);
    EXPECT_NE(rig.Output(kSignalAudio), 0.0);
}

TEST(Oscillator, OneSyncPulsePerCycleAfterTheWrap)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        ModuleRig rig(kTypeOscillator, rate);
        rig.SetParam(OscillatorFace::kWave, Oscillator::kSine);
        rig.SetPitch(69 * 128);
        // One second of samples at each rate.
        const std::size_t n = static_cast<std::size_t>(rate);
        std::vector<double> audio(n), sync(n);
        for (std::size_t i = 0; i < n; ++i) {
            rig.Step();
            audio[i] = rig.Output(kSignalAudio);
            sync[i] = rig.Output(kSignalSync);
        }
        const std::vector<long> at = SyncPulses(sync);
        // One second at 440 Hz gives 439 to 441 pulses, depending on where the first and last
        // cycle fall.
        ASSERT_GE(at.size(), 439u) << rate;
        EXPECT_LE(at.size(), 441u) << rate;
        // Whole samples per cycle of the truncated increment: at 48000, 268435456 / 2460658 =
        // 109.09, so gaps are 109 or 110.
        const long shortGap = static_cast<long>(kCycle / ExpectedIncrement(440.0, rate));
        for (std::size_t i = 1; i < at.size(); ++i) {
            const long gap = at[i] - at[i - 1];
            EXPECT_TRUE(gap == shortGap || gap == shortGap + 1) << "gap " << gap << " at " << rate;
        }
        EXPECT_NEAR(PulseFrequency(sync, rate), 440.0, 0.01) << rate;
        // The pulse is published with the last value before the wrap: the sine
        // is at or below zero there and at or above it on the next sample.
        for (std::size_t i = 1; i + 1 < at.size(); ++i) {
            const std::size_t k = static_cast<std::size_t>(at[i]);
            EXPECT_LE(audio[k], 0.0);
            EXPECT_GE(audio[k + 1], 0.0);
        }
    }
}

TEST(Oscillator, TuningAndPitchModulation)
{
    struct Case {
        double coarse, fine, depth1, mod1, depth2, mod2, hz;
    };
    // The base pitch is index 57 × 128, 220 Hz. Coarse ±12 is an octave, fine 128 a semitone, and
    // 1536 × 1 an octave up. 1536 × 0.5 plus 768 × -1 cancels out. -6145 × 2 falls below the table
    // and plays its bottom, 8.176 Hz.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 220.0},       {12, 0, 0, 0, 0, 0, 440.0},     {-12, 0, 0, 0, 0, 0, 110.0},
        {0, 128, 0, 0, 0, 0, 233.082},   {0, 0, 1536, 1.0, 0, 0, 440.0}, {0, 0, 1536, 0.5, 768, -1.0, 220.0},
        {0, 0, -6145, 2.0, 0, 0, 8.176},
    };
    for (const Case& c : cases) {
        ModuleRig rig(kTypeOscillator, 48000.0);
        rig.SetPitch(57 * 128);
        rig.SetParam(OscillatorFace::kCoarse, c.coarse);
        rig.SetParam(OscillatorFace::kFine, c.fine);
        rig.SetParam(OscillatorFace::kPitchMod1Depth, c.depth1);
        rig.SetParam(OscillatorFace::kPitchMod2Depth, c.depth2);
        rig.Connect(OscillatorFace::kPitchMod1) = c.mod1;
        rig.Connect(OscillatorFace::kPitchMod2) = c.mod2;
        // Four seconds of sync pulses give the frequency to within 0.01 Hz.
        const double measured = PulseFrequency(rig.Run(4 * 48000, kSignalSync), 48000.0);
        EXPECT_NEAR(measured, c.hz, 0.01) << c.coarse << " " << c.fine << " " << c.depth1 << " " << c.mod1;
    }
}

TEST(Oscillator, PitchBeyondTheTablePlaysAtItsEnds)
{
    const auto render = [](int pitch, double mod) {
        ModuleRig rig(kTypeOscillator);
        rig.SetPitch(pitch);
        // The largest depth, so a modulation of 1e9 or -1e9 drives the index far past either end.
        rig.SetParam(OscillatorFace::kPitchMod1Depth, 6145.0);
        rig.Connect(OscillatorFace::kPitchMod1) = mod;
        return rig.Run(2000);
    };
    // Beyond the top, whether by modulation or by the pitch itself, the output is sample for
    // sample that of kPitchMax.
    EXPECT_EQ(render(kPitchMax, 0.0), render(kPitchMax, 1e9));
    EXPECT_EQ(render(kPitchMax, 0.0), render(std::numeric_limits<int>::max(), 1.0));
    // Below the bottom the output matches index 0, whether pushed by modulation or by a negative
    // pitch.
    EXPECT_EQ(render(0, 0.0), render(0, -1e9));
    EXPECT_EQ(render(0, 0.0), render(-100000, 0.0));
}

TEST(Oscillator, WidthShapesTheWaves)
{
    // Amplitude of the fundamental; w = width + depth x modulation.
    struct Case {
        int wave;
        double width, depth, mod, fundamental;
    };
    // |sin(π/4)|, the fundamental of the difference form for an offset of a quarter turn.
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {Oscillator::kSine, 0.0, 0, 0, 0.75},
        {Oscillator::kSine, 1.0, 0, 0, 0.25},
        {Oscillator::kSaw, 0.0, 0, 0, 0.75},
        {Oscillator::kSaw, 1.0, 0, 0, 0.25},
        {Oscillator::kPulse, 0.0, 0, 0, 1.0},
        {Oscillator::kPulse, 0.5, 0, 0, r},
        {Oscillator::kPulse, 1.0, 0, 0, 0.0},
        {Oscillator::kTriangle, 0.0, 0, 0, 1.0},
        {Oscillator::kTriangle, 1.0, 0, 0, r},
        {Oscillator::kTriangle, 0.2, 1.0, 0.3, std::sin(0.375 * std::numbers::pi)},
        // Modulated outside 0..1: no offset at all.
        {Oscillator::kSine, 0.5, 1.0, 0.6, 0.75},
        {Oscillator::kSaw, 0.5, -1.0, 0.6, 0.75},
        {Oscillator::kPulse, 0.5, 1.0, 0.6, 0.0},
        {Oscillator::kTriangle, 0.0, 1.0, -0.1, 0.0},
    };
    // The fundamental of T[p] + 0.5 T[p + d] is |0.5 + 0.25 e^(i theta)|, that of
    // T[p] - T[p + d] is |sin(theta / 2)|, theta = 2 pi d / cycle.
    const double rate = 48000.0;
    // The frequency the truncated increment actually plays: 2460658 × 48000 / 268435456 =
    // 439.99994 Hz. Measuring there keeps the DFT on the tone.
    const double hz = ExpectedIncrement(440.0, rate) * rate / kCycle;
    for (const Case& c : cases) {
        ModuleRig rig(kTypeOscillator, rate);
        rig.SetParam(OscillatorFace::kWave, c.wave);
        rig.SetParam(OscillatorFace::kWidth, c.width);
        rig.SetParam(OscillatorFace::kWidthModDepth, c.depth);
        rig.Connect(OscillatorFace::kWidthMod) = c.mod;
        rig.SetPitch(69 * 128);
        // These first samples are discarded so the settings have taken hold before the
        // measurement.
        rig.Run(480);
        const std::vector<double> y = rig.Run(48000);
        EXPECT_NEAR(tv::test::DftMagnitude(y, rate, hz), c.fundamental, 0.003)
            << "wave " << c.wave << " width " << c.width << " mod " << c.mod;
        // A fundamental of zero means the two table reads cancel, so every sample must be exactly
        // 0.0.
        if (c.fundamental == 0.0) {
            for (double v : y)
                ASSERT_EQ(v, 0.0) << "wave " << c.wave;
        }
    }
}

TEST(Oscillator, NoiseIsBoundedAndItsWidthColoursIt)
{
    ModuleRig rig(kTypeOscillator);
    rig.SetParam(OscillatorFace::kWave, Oscillator::kNoise);
    const std::vector<double> white = rig.Run(20000);
    rig.SetParam(OscillatorFace::kWidth, 1.0);
    // These samples are discarded so the width change has taken effect before the pink run.
    rig.Run(100);
    const std::vector<double> pink = rig.Run(20000);
    // Lag-one autocorrelation: near 0 for white noise, large for the low-passed pink.
    const auto lag1 = [](const std::vector<double>& x) {
        double num = 0.0, den = 0.0;
        for (std::size_t i = 1; i < x.size(); ++i) {
            num += x[i] * x[i - 1];
            den += x[i] * x[i];
        }
        return num / den;
    };
    for (double v : white)
        ASSERT_LE(std::abs(v), 1.0);
    // White noise must be nearly uncorrelated sample to sample, and the pink run strongly
    // correlated.
    EXPECT_LT(std::abs(lag1(white)), 0.05);
    EXPECT_GT(lag1(pink), 0.5);
}

// Runs until the next control tick is due.
void ToBlockStart(ModuleRig& rig)
{
    // A count that is a whole number of blocks means the next Step starts with a control tick.
    while (rig.SamplesRun() % rig.BlockLength() != 0)
        rig.Step();
}

TEST(Oscillator, GateRestartsAtThePhase)
{
    struct Case {
        double phase;
        bool modulated;
        double mod;
        double expected; // 0.75 sin of the restart phase
    };
    // The restart value is 0.75 sin(2π × (phase + modulation)). For example, 0.5 + 0.75 = 1.25
    // gives 0.75, and 0.75 + 2.0 gives -0.75. A NaN or infinite modulation still gives a finite 0.
    const Case cases[] = {
        {0.0, false, 0, 0.0},           {0.25, false, 0, 0.75},
        {1.0, false, 0, 0.0},           {0.5, true, 0.75, 0.75},
        {0.0, true, -0.25, -0.75},      {0.75, true, 2.0, -0.75},
        {0.5, true, std::nan(""), 0.0}, {0.5, true, std::numeric_limits<double>::infinity(), 0.0},
    };
    for (const Case& c : cases) {
        ModuleRig rig(kTypeOscillator);
        rig.SetParam(OscillatorFace::kWave, Oscillator::kSine);
        rig.SetParam(OscillatorFace::kStartPhase, c.phase);
        double& gate = rig.Connect(OscillatorFace::kGate);
        if (c.modulated)
            rig.Connect(OscillatorFace::kPhaseMod) = c.mod;
        rig.Run(1000);
        // Setting the gate on a block boundary lets the next Step's tick see the rise.
        ToBlockStart(rig);
        gate = 1.0;
        rig.Step(); // tick sees the rise; this sample restarts
        rig.Step(); // and its value is published now
        EXPECT_NEAR(rig.Output(kSignalAudio), c.expected, 1e-12) << c.phase << " " << c.mod;

        // A gate that stays up restarts nothing more: the cycle runs freely.
        EXPECT_NEAR(PulseFrequency(rig.Run(44100, kSignalSync), 44100.0), 261.626, 0.01) << c.phase;
    }
}

TEST(Oscillator, GateRiseAfterANaNRestarts)
{
    ModuleRig rig(kTypeOscillator);
    rig.SetParam(OscillatorFace::kWave, Oscillator::kSine);
    rig.SetParam(OscillatorFace::kStartPhase, 0.25);
    double& gate = rig.Connect(OscillatorFace::kGate);
    rig.Run(1000);
    ToBlockStart(rig);
    gate = std::nan("");
    rig.Run(rig.BlockLength()); // a NaN gate reads as 0: no restart, and no lost rise after it
    gate = 1.0;
    rig.Step();
    rig.Step();
    // The rise after the NaN restarts at phase 0.25, sin(π/2) × 0.75.
    EXPECT_NEAR(rig.Output(kSignalAudio), 0.75, 1e-12);
}

TEST(Oscillator, SyncInputWinsOverAGateRestart)
{
    ModuleRig rig(kTypeOscillator);
    rig.SetParam(OscillatorFace::kWave, Oscillator::kSine);
    rig.SetParam(OscillatorFace::kStartPhase, 0.25);
    double& gate = rig.Connect(OscillatorFace::kGate);
    double& sync = rig.Connect(OscillatorFace::kSyncIn);
    rig.Run(1000);
    ToBlockStart(rig);
    gate = 1.0;
    sync = 1.0;
    rig.Step(); // sync: phase 0
    sync = 0.0;
    rig.Step(); // the waiting gate restart: phase 0.25
    // The sync restart to phase 0 shows first.
    EXPECT_NEAR(rig.Output(kSignalAudio), 0.0, 1e-12);
    rig.Step();
    // The gate restart to 0.25 appears one sample later, after the sync.
    EXPECT_NEAR(rig.Output(kSignalAudio), 0.75, 1e-12);
}

TEST(Oscillator, SyncHeldHighHoldsThePhase)
{
    ModuleRig rig(kTypeOscillator);
    rig.SetParam(OscillatorFace::kWave, Oscillator::kSaw);
    rig.SetParam(OscillatorFace::kWidth, 0.3);
    rig.Run(500);
    // Held high, sync resets the phase to 0 each sample, so the output freezes.
    rig.Connect(OscillatorFace::kSyncIn) = 1.0;
    rig.Run(3);
    const double held = rig.Output(kSignalAudio);
    const osc::WaveTables& t = osc::GetWaveTables();
    const int level = osc::TableLevel(ExpectedIncrement(261.626, 44100.0));
    const int q = static_cast<int>(static_cast<std::uint32_t>(osc::kHalfRange * 0.3) >> osc::kTableShift);
    // At phase 0 with width 0.3 the saw is T[0] plus half of T at the width's offset. The offset
    // is kHalfRange × 0.3 moved down to a table index by kTableShift, read at the default pitch's
    // level.
    EXPECT_NEAR(held, t.saw[level][0] + 0.5 * t.saw[level][q], 1e-12);
    // Every later sample is identical, so the phase never moves while sync stays high.
    for (double v : rig.Run(500))
        ASSERT_EQ(v, held);
}

TEST(Oscillator, NotSoundingKeepsTheLastIncrement)
{
    ModuleRig rig(kTypeOscillator, 48000.0);
    rig.SetPitch(69 * 128);
    rig.Run(480);
    rig.SetSounding(false);
    // The new pitch arrives while silent and is ignored: the last increment, 440 Hz, keeps
    // running.
    rig.SetPitch(81 * 128);
    EXPECT_NEAR(PulseFrequency(rig.Run(48000, kSignalSync), 48000.0), 440.0, 0.01);
    rig.SetSounding(true);
    // Once sounding again, the next tick picks up 81 × 128, an octave up at 880 Hz.
    rig.Run(48);
    EXPECT_NEAR(PulseFrequency(rig.Run(48000, kSignalSync), 48000.0), 880.0, 0.01);
}

TEST(Oscillator, NonFiniteModulationStaysInRange)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Every wave, 0 to 4, with every input fed the same non-finite or huge value.
    for (int wave = 0; wave <= 4; ++wave) {
        for (double bad : {nan, inf, -inf, 1e300}) {
            ModuleRig rig(kTypeOscillator);
            rig.SetParam(OscillatorFace::kWave, wave);
            rig.SetParam(OscillatorFace::kWidthModDepth, 1.0);
            rig.SetParam(OscillatorFace::kPitchMod1Depth, 100.0);
            rig.SetParam(OscillatorFace::kPitchMod2Depth, 100.0);
            rig.Connect(OscillatorFace::kWidthMod) = bad;
            rig.Connect(OscillatorFace::kPitchMod1) = bad;
            // The second pitch input gets the negated value, so the two pitch modulations push
            // opposite ways.
            rig.Connect(OscillatorFace::kPitchMod2) = -bad;
            rig.Connect(OscillatorFace::kPhaseMod) = bad;
            double& gate = rig.Connect(OscillatorFace::kGate);
            // The gate toggles every 100 samples, so restarts keep firing under the bad phase
            // modulation.
            const std::vector<double> y = rig.Run(3000, kSignalAudio, 0, [&](long i) { gate = (i / 100) % 2; });
            for (double v : y)
                ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 2.0) << "wave " << wave << " input " << bad;
        }
    }
}

// --- Through the host ----------------------------------------------------------

// A program chunk with one voice Oscillator (sine) routed to the voices sum.
std::vector<std::uint8_t> SineProgramChunk()
{
    tv::test::Engine engine;
    Tarnvale& plug = engine.Plug();
    // Slot 0 becomes an Oscillator.
    plug.SetModuleType(0, kTypeOscillator, false, true);
    plug.GetParamEx(OscillatorFace::kWave)->Set(Oscillator::kSine);
    // The plug is told of the changed wave before the chunk is taken, so the chunk carries the
    // sine.
    plug.OnParamChange(OscillatorFace::kWave);
    plug.RouteSlotToOutputs(0);
    void* data = nullptr;
    const auto size = engine.Dispatch(vst::kGetChunk, 1, 0, &data);
    // Failure gives an empty vector, which the host test asserts against.
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied before engine goes out of scope at return.
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

TEST(OscillatorHost, Note69Plays440HzAtEachRate)
{
    // The plugin binary comes from the environment; without it the test fails here.
    const char* path = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(path, nullptr);
    const std::vector<std::uint8_t> chunk = SineProgramChunk();
    ASSERT_FALSE(chunk.empty());
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        // A fresh host for each rate, so no state carries over between rates.
        tv::test::TestHost host;
        ASSERT_TRUE(host.Load(path)) << host.Error();
        host.Open();
        host.SetSampleRate(rate);
        host.SetBlockSize(512);
        host.Resume();
        ASSERT_NE(host.SetChunk(chunk, true), 0);
        // A MIDI note-on (status 0x90) for note 69 at velocity 100, at sample offset 0.
        host.SendMidi({{0, {0x90, 69, 100}}});
        const auto out = host.Render(static_cast<int>(rate));
        // The first quarter is skipped so the estimates run on the steady tone after the note's
        // start.
        const std::span<const float> tail(out[0].data() + out[0].size() / 4, out[0].size() * 3 / 4);
        EXPECT_GT(tv::test::Peak(tail), 0.1) << rate;
        // Two separate estimators must both land within 0.5 Hz of 440.
        EXPECT_NEAR(tv::test::ZeroCrossingFrequency(tail, rate), 440.0, 0.5) << rate;
        EXPECT_NEAR(tv::test::EstimateFundamental(tail, rate), 440.0, 0.5) << rate;
        host.Close();
    }
}

} // namespace
