// Wavetable Osc.: the mixed and band-limited waveform measured with a direct
// DFT, the reading at the 27-bit phase, sync and gate reset, the import
// through the load parameter, and the tables travelling in a program's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/EngineFixture.h"
#include "core/EngineView.h"
#include "core/ModuleDescriptor.h"
#include "core/StateTestUtil.h"
#include "host/AllocationCounter.h"
#include "modules/ModuleTestHost.h"
#include "dsp/StoredSpectrum.h"
#include "dsp/WavBuilder.h"
#include "modules/oscillators/OscWavetable.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::ModuleTestHost;
using W = OscWavetable;

constexpr int kN = 2048;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

OscWavetable& Osc(ModuleTestHost& m)
{
    return static_cast<OscWavetable&>(m.Get());
}

// trunc(frequency x 2^27 / rate), the phase increment of a pitch index.
std::int32_t ExpectedIncrement(int pitch, double rate)
{
    return static_cast<std::int32_t>(std::trunc(PitchToFrequency(pitch) * 134217728.0 / rate));
}

// Harmonic k plays at k x increment / 2^27 of the rate: the waveform keeps
// the harmonics k < h, h counting those below half the rate (k x increment
// < 2^26), at most 1024.
int ExpectedHarmonics(std::int32_t increment)
{
    int h = 0;
    while (h < 1024 && static_cast<std::int64_t>(h) * increment < (1 << 26))
        ++h;
    return h;
}

// The pitch index whose frequency lies nearest to hz.
int PitchNear(double hz)
{
    int best = 0;
    for (int p = 0; p <= kPitchMax; ++p)
        if (std::abs(PitchToFrequency(p) - hz) < std::abs(PitchToFrequency(best) - hz))
            best = p;
    return best;
}

// Amplitude of harmonic k of one period of 2048 samples by direct summation
// (k = 1024: the alternating component).
double Harmonic(const double* x, int k)
{
    static const std::vector<double> cosine = [] {
        std::vector<double> c(kN);
        for (int m = 0; m < kN; ++m)
            c[m] = std::cos(kTwoPi * m / kN);
        return c;
    }();
    long double re = 0.0L, im = 0.0L;
    for (int n = 0; n < kN; ++n) {
        const int m = static_cast<int>((static_cast<long>(k) * n) % kN);
        re += x[n] * cosine[m];
        im += x[n] * cosine[(m + 3 * kN / 4) % kN]; // sin a = cos(a - pi / 2)
    }
    const double scale = (k == 0 || k == kN / 2) ? 1.0 / kN : 2.0 / kN;
    return static_cast<double>(std::sqrt(re * re + im * im)) * scale;
}

// Stored words of tables that each hold one cosine: a cosine of amplitude A
// at harmonic k has X[k] = A x 2048 / 2, stored divided by 2048: A / 2 in the
// real word of bin k (word 2 P(k)).
std::vector<double> OneHarmonicTables(const std::vector<std::pair<int, double>>& harmonics)
{
    std::vector<double> words(harmonics.size() * kN, 0.0);
    for (std::size_t t = 0; t < harmonics.size(); ++t)
        words[t * kN + 2 * tv::test::BinPositions()[harmonics[t].first]] = harmonics[t].second / 2.0;
    return words;
}

// Amplitude of harmonic k as the stored words give it: the mean, the Nyquist
// word, or twice the magnitude of bin k's pair.
double StoredAmplitude(const double* words, int k)
{
    if (k == 0)
        return std::abs(words[0]);
    if (k == kN / 2)
        return std::abs(words[1]);
    const int at = 2 * tv::test::BinPositions()[k];
    return 2.0 * std::hypot(words[at], words[at + 1]);
}

// The slot's words as a state read leaves them, then the load parameter.
void SetTables(ModuleTestHost& m, const std::vector<double>& words)
{
    SlotFileData& f = m.Descriptor().fileData;
    f.words = words;
    f.wordCount = static_cast<int>(words.size());
    f.loadPending = false;
    m.SetParam(W::kLoad, 0.0);
}

// One control tick (and its first sample).
void Tick(ModuleTestHost& m)
{
    m.Run(m.BlockLength());
}

TEST(OscWavetable, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeOscWavetable, 48000.0);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 1);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.audioOutputs, 1);
    EXPECT_EQ(d.syncOutputs, 1);
    EXPECT_EQ(d.paramsUsed, 15);
    EXPECT_EQ(d.extraParamsUsed, 0);
    EXPECT_EQ(d.GetPortParams(kSignalMod), (std::vector<int>{3, 7, 9, 13}));
    EXPECT_EQ(d.GetPortParams(kSignalGate), (std::vector<int>{14}));
    EXPECT_EQ(d.GetPortParams(kSignalSync), (std::vector<int>{10}));
    EXPECT_STREQ(d.typeName, "Wavetable Osc.");

    struct Range {
        int index;
        double minimum, maximum, defaultValue;
    };
    const Range ranges[] = {
        {W::kPosition, 0, 1, 0},  {W::kPositionModDepth, -1, 1, 0},     {W::kCoarse, -24, 24, 0},
        {W::kFine, -128, 128, 0}, {W::kPitchMod1Depth, -6145, 6145, 0}, {W::kPitchMod2Depth, -6145, 6145, 0},
        {W::kStartPhase, 0, 1, 0}};
    for (const Range& r : ranges) {
        EXPECT_EQ(m.Record(r.index).GetMin(), r.minimum) << r.index;
        EXPECT_EQ(m.Record(r.index).GetMax(), r.maximum) << r.index;
        EXPECT_EQ(m.Record(r.index).GetDefault(), r.defaultValue) << r.index;
    }
    char text[IParameter::kDisplayBufferLength];
    m.Record(W::kFine).ParamDisplayText(128.0, false, text, true);
    EXPECT_STREQ(text, "100");
    m.Record(W::kStartPhase).ParamDisplayText(0.25, false, text, true);
    EXPECT_STREQ(text, "90");
    m.Record(W::kMode).ParamDisplayText(1.0, false, text, true);
    EXPECT_STREQ(text, "Raw");
    m.Record(W::kMode).ParamDisplayText(0.0, false, text, true);
    EXPECT_STREQ(text, "Interpolate");
}

TEST(OscWavetable, SilentWithoutTablesAndZeroedAtConstruction)
{
    ModuleTestHost m(kTypeOscWavetable, 48000.0);
    for (int i = 0; i < kN; ++i)
        ASSERT_EQ(Osc(m).Waveform()[i], 0.0) << i;
    const std::vector<double> audio = m.Run(500);
    for (double x : audio)
        ASSERT_EQ(x, 0.0);
    EXPECT_EQ(m.Output(kSignalSync), 0.0);
    EXPECT_EQ(Osc(m).TableCount(), 0);
    EXPECT_EQ(Osc(m).LastHarmonicCount(), -1); // no tick did anything
}

TEST(OscWavetable, MixWeightsOfNeighbouringTables)
{
    // Four tables of one harmonic each: table j holds harmonic j + 1 at amplitude 1.
    struct Case {
        double position;
        W::Mode mode;
        double weights[4]; // of tables 0..3
    };
    // Position p: x = 3p, tables floor(x) and floor(x) + 1 mixed by f = x - floor(x);
    // "Raw" turns f into 0 below 0.48, 1 above 0.52, (f - 0.48) / 0.04 between.
    const Case cases[] = {
        {0.0, W::kInterpolate, {1, 0, 0, 0}}, {0.5, W::kInterpolate, {0, 0.5, 0.5, 0}},
        {0.5, W::kRaw, {0, 0.5, 0.5, 0}},     {1.49 / 3.0, W::kRaw, {0, 0.75, 0.25, 0}},
        {1.3 / 3.0, W::kRaw, {0, 1, 0, 0}},   {1.3 / 3.0, W::kInterpolate, {0, 0.7, 0.3, 0}},
        {1.6 / 3.0, W::kRaw, {0, 0, 1, 0}},   {0.9, W::kInterpolate, {0, 0, 0.3, 0.7}},
        {1.0, W::kInterpolate, {0, 0, 0, 1}}, {1.0, W::kRaw, {0, 0, 0, 1}},
    };
    ModuleTestHost m(kTypeOscWavetable, 48000.0);
    SetTables(m, OneHarmonicTables({{1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 1.0}}));
    ASSERT_EQ(Osc(m).TableCount(), 4);
    m.SetPitch(0); // 8.2 Hz: every harmonic allowed
    const int h = ExpectedHarmonics(ExpectedIncrement(0, 48000.0));
    ASSERT_EQ(h, 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "position " << c.position << " mode " << c.mode);
        m.SetParam(W::kMode, c.mode);
        m.SetParam(W::kPosition, c.position);
        Tick(m);
        EXPECT_EQ(Osc(m).LastHarmonicCount(), h);
        for (int j = 0; j < 4; ++j) {
            const int k = j + 1;
            const double softened = 1.0 - static_cast<double>(k) * k / (static_cast<double>(h) * h);
            EXPECT_NEAR(Harmonic(Osc(m).Waveform(), k), c.weights[j] * softened, 1e-12) << "harmonic " << k;
        }
    }
}

TEST(OscWavetable, PositionModulationClampsAndNaNCountsAsZero)
{
    ModuleTestHost m(kTypeOscWavetable, 48000.0);
    SetTables(m, OneHarmonicTables({{1, 1.0}, {2, 1.0}, {3, 1.0}}));
    m.SetPitch(0);
    double& mod = m.Connect(W::kPositionMod);
    m.SetParam(W::kPositionModDepth, 1.0);
    m.SetParam(W::kPosition, 0.8);

    struct Case {
        double mod;
        int harmonic; // the one table heard
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {{0.7, 3}, {inf, 3}, {-2.0, 1}, {-inf, 1}, {nan, 1}, {0.2, 3}, {-0.8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mod);
        mod = c.mod;
        Tick(m);
        EXPECT_NEAR(Harmonic(Osc(m).Waveform(), c.harmonic), 1.0, 1e-5);
        for (double x : m.Run(3 * m.BlockLength()))
            ASSERT_TRUE(std::isfinite(x));
    }
    // A NaN knob value (no record can hold it) counts as 0 as well.
    m.Disconnect(W::kPositionMod);
    m.Get().SetParam(W::kPosition, nan);
    Tick(m);
    EXPECT_NEAR(Harmonic(Osc(m).Waveform(), 1), 1.0, 1e-5);
}

TEST(OscWavetable, AMovingPositionPlaysWhatAFreshRebuildWould)
{
    // Rich tables; the position and the pitch move in steps that stay within a
    // pair of tables, cross to the next pair, jump, and change the harmonic count.
    std::vector<double> words(4 * kN);
    for (std::size_t i = 2; i < words.size(); ++i)
        words[i] = 0.02 * std::sin(0.37 * i) / (1.0 + (i % kN) / 128.0);
    struct Step {
        double position;
        int pitch;
    };
    const Step steps[] = {{0.10, 4000}, {0.12, 4000}, {0.15, 4000}, {0.20, 4000}, {0.30, 4000}, {0.31, 4000},
                          {0.32, 4000}, {0.32, 9000}, {0.33, 9000}, {0.34, 9000}, {0.90, 9000}, {1.00, 9000},
                          {1.00, 9000}, {0.95, 9000}, {0.96, 9000}, {0.97, 2000}, {0.05, 2000}, {0.06, 2000}};
    for (W::Mode mode : {W::kInterpolate, W::kRaw}) {
        ModuleTestHost moving(kTypeOscWavetable, 48000.0);
        SetTables(moving, words);
        moving.SetParam(W::kMode, mode);
        moving.SetParam(W::kPositionModDepth, 1.0);
        double& mod = moving.Connect(W::kPositionMod);
        for (const Step& s : steps) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " position " << s.position << " pitch " << s.pitch);
            mod = s.position;
            moving.SetPitch(s.pitch);
            Tick(moving);
            ModuleTestHost fresh(kTypeOscWavetable, 48000.0);
            SetTables(fresh, words);
            fresh.SetParam(W::kMode, mode);
            fresh.SetParam(W::kPosition, s.position);
            fresh.SetPitch(s.pitch);
            Tick(fresh);
            double d = 0.0;
            for (int i = 0; i < kN; ++i)
                d = std::max(d, std::abs(Osc(moving).Waveform()[i] - Osc(fresh).Waveform()[i]));
            EXPECT_LT(d, 1e-13);
        }
        // New words at the same point: nothing of the old tables is heard.
        std::vector<double> other(words.rbegin(), words.rend());
        SetTables(moving, other);
        Tick(moving);
        ModuleTestHost fresh(kTypeOscWavetable, 48000.0);
        SetTables(fresh, other);
        fresh.SetParam(W::kMode, mode);
        fresh.SetParam(W::kPosition, steps[std::size(steps) - 1].position);
        fresh.SetPitch(steps[std::size(steps) - 1].pitch);
        Tick(fresh);
        for (int i = 0; i < kN; ++i)
            ASSERT_NEAR(Osc(moving).Waveform()[i], Osc(fresh).Waveform()[i], 1e-13) << i;
    }
}

TEST(OscWavetable, HarmonicLimitsAt20And50And1000Hz)
{
    struct Case {
        double hz;
        int steps;     // increment >> 16
        int harmonics; // below Nyquist at 48 kHz
    };
    // 20 Hz keeps all 1024. Near 50 Hz harmonic 480 lies just above 24 kHz, so
    // 480 remain (0..479; 1024 / (increment >> 16) = 512 would reach 25.6 kHz).
    // Near 1000 Hz 24 remain (up to 23 kHz), as 1024 / 42 gives.
    const Case cases[] = {{20.0, 0, 1024}, {50.0, 2, 480}, {1000.0, 42, 24}};
    // Every bin of one table filled, the Nyquist word included.
    std::vector<double> words(kN);
    for (int i = 0; i < kN; ++i)
        words[i] = 0.01 * (1 + i % 5);
    ModuleTestHost m(kTypeOscWavetable, 48000.0);
    SetTables(m, words);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        const int pitch = PitchNear(c.hz);
        const std::int32_t increment = ExpectedIncrement(pitch, 48000.0);
        ASSERT_EQ(increment >> 16, c.steps);
        ASSERT_EQ(ExpectedHarmonics(increment), c.harmonics);
        m.SetPitch(pitch);
        Tick(m);
        EXPECT_EQ(Osc(m).Increment(), increment);
        EXPECT_EQ(Osc(m).LastHarmonicCount(), c.harmonics);
        EXPECT_GT(Harmonic(Osc(m).Waveform(), c.harmonics - 1), 0.0);
        // With every bin kept the Nyquist word (harmonic 1024) plays too.
        if (c.harmonics == 1024) {
            EXPECT_NEAR(Harmonic(Osc(m).Waveform(), 1024), words[1], 1e-15);
        } else {
            EXPECT_LT(Harmonic(Osc(m).Waveform(), c.harmonics), 1e-13);
        }
    }
}

TEST(OscWavetable, NoHarmonicAboveNyquistAtAnyPitch)
{
    std::vector<double> words(kN);
    for (int i = 0; i < kN; ++i)
        words[i] = 0.05 * std::cos(0.7 * i) / (1.0 + i / 64.0);
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        ModuleTestHost m(kTypeOscWavetable, rate);
        SetTables(m, words);
        std::vector<int> pitches;
        for (int p = 0; p <= kPitchMax; p += 577)
            pitches.push_back(p);
        pitches.push_back(kPitchMax);
        for (int p : pitches) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, pitch " << p);
            m.SetPitch(p);
            Tick(m);
            const std::int32_t increment = ExpectedIncrement(p, rate);
            const int h = ExpectedHarmonics(increment);
            const double* w = Osc(m).Waveform();
            // Above the limit nothing; below it each harmonic at its stored
            // amplitude times the softening 1 - k^2 / h^2.
            for (int k = 0; k < kN / 2; k += (k < h + 8 ? 1 : 37)) {
                const double a = Harmonic(w, k);
                if (static_cast<std::int64_t>(k) * increment >= (1 << 26) || k >= h) {
                    ASSERT_LT(a, 1e-13) << "harmonic " << k;
                } else {
                    const double g = 1.0 - static_cast<double>(k) * k / (static_cast<double>(h) * h);
                    ASSERT_NEAR(a, StoredAmplitude(words.data(), k) * g, 1e-12) << "harmonic " << k;
                }
            }
            // The Nyquist word plays only while every bin does.
            if (h == 1024) {
                ASSERT_NEAR(Harmonic(w, kN / 2), StoredAmplitude(words.data(), kN / 2), 1e-13);
            } else {
                ASSERT_LT(Harmonic(w, kN / 2), 1e-13) << "the Nyquist word";
            }
        }
    }
}

TEST(OscWavetable, ReadsTheWaveformAtTheTwentySevenBitPhase)
{
    ModuleTestHost m(kTypeOscWavetable, 48000.0);
    SetTables(m, OneHarmonicTables({{1, 0.8}}));
    const int pitch = 69 * 128;
    m.SetPitch(pitch);
    const std::int32_t increment = ExpectedIncrement(pitch, 48000.0);
    std::vector<double> sync;
    const std::vector<double> audio =
        m.Run(3000, kSignalAudio, 0, [&](long) { sync.push_back(m.Output(kSignalSync)); });
    sync.push_back(m.Output(kSignalSync));
    const double* w = Osc(m).Waveform();
    std::uint32_t phase = 0;
    for (std::size_t n = 0; n + 1 < audio.size(); ++n) {
        // Published one sample late: after sample n + 1 the value read at sample n.
        ASSERT_EQ(audio[n + 1], w[phase >> 16]) << n;
        const std::uint32_t next = phase + static_cast<std::uint32_t>(increment);
        ASSERT_EQ(sync[n + 2], next >= (1u << 27) ? 1.0 : 0.0) << n;
        phase = next & 0x7FFFFFFu;
    }
    // One sine period of amplitude 0.8 at 440 Hz.
    EXPECT_NEAR(*std::max_element(audio.begin(), audio.end()), 0.8, 1e-3);
}

TEST(OscWavetable, SyncHoldsThePhaseAndAGateRiseResetsIt)
{
    struct Case {
        double phase;
        bool modulated;
        double modulation;
        std::uint32_t counter;
    };
    const Case cases[] = {
        {0.25, false, 0.0, 1u << 25}, {1.0, false, 0.0, 0u}, {0.75, true, -1.0, 3u << 25}, {0.5, true, 0.75, 1u << 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        ModuleTestHost m(kTypeOscWavetable, 48000.0);
        SetTables(m, OneHarmonicTables({{1, 1.0}}));
        double& gate = m.Connect(W::kGate);
        if (c.modulated)
            m.Connect(W::kPhaseMod) = c.modulation;
        m.SetParam(W::kStartPhase, c.phase);
        const std::int32_t increment = ExpectedIncrement(60 * 128, 48000.0);
        m.Run(5 * m.BlockLength() + 7);
        // The rise is seen at the next tick; its first sample starts at the reset phase.
        gate = 1.0;
        m.Run(m.BlockLength() - 7);
        m.Step();
        EXPECT_EQ(Osc(m).PhaseCounter(), (c.counter + static_cast<std::uint32_t>(increment)) & 0x7FFFFFFu);
        m.Step();
        EXPECT_EQ(m.Output(kSignalAudio), Osc(m).Waveform()[c.counter >> 16]);
        // Held high: no further reset.
        m.Run(3 * m.BlockLength());
        EXPECT_NE(Osc(m).PhaseCounter(), (c.counter + static_cast<std::uint32_t>(increment)) & 0x7FFFFFFu);
    }

    ModuleTestHost m(kTypeOscWavetable, 48000.0);
    SetTables(m, OneHarmonicTables({{1, 1.0}}));
    double& sync = m.Connect(W::kSyncIn);
    m.Run(300);
    sync = 1.0;
    const std::vector<double> held = m.Run(200);
    for (std::size_t n = 1; n < held.size(); ++n)
        ASSERT_EQ(held[n], Osc(m).Waveform()[0]) << n;
    EXPECT_EQ(m.Output(kSignalSync), 0.0);
}

class OscWavetableFiles : public ::testing::Test {
protected:
    tv::test::TempFolder dir;

    std::string Write(const std::string& name, const wavtest::Bytes& bytes)
    {
        const std::string path = (dir.Path() / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A float file of `frames` frames, one cosine per table.
    std::string WriteTables(const std::string& name, int tables)
    {
        std::vector<double> v;
        for (int t = 0; t < tables; ++t)
            for (int i = 0; i < kN; ++i)
                v.push_back(0.5 * std::cos(kTwoPi * (t + 1) * i / kN));
        return Write(name, wavtest::SimpleWav(3, 1, 44100, 64, wavtest::DoubleSamples(v)));
    }
    static void Choose(ModuleTestHost& m, const std::string& path)
    {
        m.Descriptor().fileData.path = path;
        m.Descriptor().fileData.loadPending = true;
        m.SetParam(W::kLoad, m.Record(W::kLoad).Value());
    }
};

TEST_F(OscWavetableFiles, ImportThroughTheLoadParameter)
{
    ModuleTestHost m(kTypeOscWavetable, 48000.0);
    SlotFileData& f = m.Descriptor().fileData;
    const std::string two = WriteTables("Two.wav", 2);
    Choose(m, two);
    EXPECT_EQ(Osc(m).TableCount(), 2);
    EXPECT_EQ(f.wordCount, 2 * kN);
    EXPECT_EQ(f.path, two);
    EXPECT_FALSE(f.loadPending);
    m.SetParam(W::kPosition, 1.0);
    m.SetPitch(0);
    Tick(m);
    EXPECT_NEAR(Harmonic(Osc(m).Waveform(), 2), 0.5, 1e-5);

    // A file that cannot be read keeps the tables; the path is emptied.
    Choose(m, (dir.Path() / "gone.wav").string());
    EXPECT_EQ(f.path, "");
    EXPECT_FALSE(f.loadPending);
    EXPECT_EQ(Osc(m).TableCount(), 2);
    Choose(m, two + ".txt");
    EXPECT_EQ(f.path, "");
    EXPECT_EQ(Osc(m).TableCount(), 2);

    // A .syx file with a bad second message: two tables, the second one zero.
    wavtest::Bytes syx(820, 0);
    for (int k = 0; k < 2; ++k) {
        syx[410 * k] = 0xF0;
        syx[410 * k + 1] = 0x3E;
        syx[410 * k + 2] = 0x13;
        syx[410 * k + 4] = k == 0 ? 0x12 : 0x11;
        for (int i = 0; i < 128; ++i) // a square of about +-0.5 (bit 6 of the first byte: minus 2)
            syx[410 * k + 8 + 3 * i] = i < 64 ? 0x20 : 0x60;
    }
    Choose(m, Write("bad.syx", syx));
    EXPECT_EQ(f.path, "");
    EXPECT_EQ(Osc(m).TableCount(), 2);
    for (int i = kN; i < 2 * kN; ++i)
        ASSERT_EQ(f.words[i], 0.0);
    m.SetParam(W::kPosition, 0.0);
    Tick(m);
    EXPECT_GT(Harmonic(Osc(m).Waveform(), 1), 0.5);

    // Other instances of the slot only recount the shared words.
    ModuleTestHost other(kTypeOscWavetable, 48000.0);
    other.Descriptor().fileData = f;
    other.SetParam(W::kLoad, 0.0);
    EXPECT_EQ(static_cast<OscWavetable&>(other.Get()).TableCount(), 2);
}

TEST_F(OscWavetableFiles, HostileInputsWithTablesLoaded)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e6,
                             -1e6,
                             0.3};
    for (double rate : {32000.0, 192000.0}) {
        ModuleTestHost m(kTypeOscWavetable, rate);
        Choose(m, WriteTables("t.wav", 5));
        m.SetParam(W::kPositionModDepth, 1.0);
        m.SetParam(W::kPitchMod1Depth, 6145.0);
        std::vector<double*> feeds = m.ConnectAll();
        const auto finiteRun = [&](int samples) {
            bool finite = true;
            for (int n = 0; n < samples; ++n) {
                m.Step();
                finite = finite && std::isfinite(m.Output(kSignalAudio)) && std::isfinite(m.Output(kSignalSync));
            }
            return finite;
        };
        tv::test::AllocationCounter count;
        for (double v : values) {
            for (double* f : feeds)
                *f = v;
            EXPECT_TRUE(finiteRun(4 * m.BlockLength())) << v;
        }
        for (double* f : feeds)
            *f = 0.25;
        EXPECT_TRUE(finiteRun(4 * m.BlockLength()));
        EXPECT_EQ(count.Allocations(), 0u);
    }
}

// The editor's file choice imports before the slot takes the tables; a file
// that cannot be imported keeps them and empties the path.
TEST_F(OscWavetableFiles, TablesChosenInTheEditorReachEveryVoice)
{
    tv::test::Engine e;
    tv::test::PrepareVoicePatch(e, 2); // 4 voices
    e->SetModuleType(1, kTypeOscWavetable, false, true);
    EngineView view(e.Plug());
    const SlotFileData& f = e->Descriptor(1).fileData;
    const auto tablesOfVoices = [&e] {
        std::vector<int> n;
        for (int v = 0; v < e->ActiveVoiceCount(); ++v)
            n.push_back(static_cast<const OscWavetable*>(e->Voice(v).OwnModule(1))->TableCount());
        return n;
    };
    view.SetSlotFile(1, WriteTables("Three.wav", 3), 16 + W::kLoad, 0.0);
    EXPECT_EQ(f.wordCount, 3 * kN);
    EXPECT_FALSE(f.loadPending);
    EXPECT_EQ(tablesOfVoices(), std::vector<int>(4, 3));
    const std::vector<double> words = f.words;

    view.SetSlotFile(1, (dir.Path() / "gone.wav").string(), 16 + W::kLoad, 0.0);
    EXPECT_EQ(f.path, "");
    EXPECT_FALSE(f.loadPending);
    EXPECT_EQ(f.words, words);
    EXPECT_EQ(tablesOfVoices(), std::vector<int>(4, 3));
}

TEST_F(OscWavetableFiles, TablesTravelInTheProgramState)
{
    const std::string file = WriteTables("Morph.wav", 3);
    const auto play = [](tv::test::Engine& e) {
        e.Midi(0, 0x90, 57, 100);
        std::vector<double> out;
        for (int b = 0; b < 40; ++b) {
            e.Process(441);
            out.insert(out.end(), e.Out(0).begin(), e.Out(0).end());
        }
        return out;
    };

    tv::test::Engine a;
    tv::test::PrepareVoicePatch(a);
    a->SetModuleType(0, kTypeOscWavetable, false, true);
    a->RouteSlotToOutputs(0);
    a->Descriptor(0).fileData.path = file;
    a->Descriptor(0).fileData.loadPending = true;
    tv::test::SetPlain(a, W::kLoad, 0.0);
    tv::test::SetPlain(a, W::kPosition, 0.4);
    tv::test::SetPlain(a, W::kMode, 1.0);
    ASSERT_EQ(a->Descriptor(0).fileData.wordCount, 3 * kN);
    const StateChunk saved = tv::test::StateOf(a.Plug());
    const std::vector<double> heard = play(a);
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.05);

    std::filesystem::remove(file); // the program needs the file no more
    tv::test::Engine b;
    ASSERT_EQ(b->UnserializeState(saved, 0), saved.Size());
    EXPECT_EQ(b->Descriptor(0).fileData.words, a->Descriptor(0).fileData.words);
    EXPECT_EQ(tv::test::Bytes(tv::test::StateOf(b.Plug())), tv::test::Bytes(saved));
    EXPECT_EQ(play(b), heard);
}

} // namespace
