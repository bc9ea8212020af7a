// Osc. Lin.FM (type 2): its waves without FM, the read points shifted by the
// filtered FM input, the FM input's four-pole 2 kHz low-pass, the FM depth and
// its modulation, restarts, and hostile FM inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "core/ModuleDescriptor.h"
#include "framework/IParameter.h"
#include "host/Analysis.h"
#include "modules/ModuleTestHost.h"
#include "modules/OscTestTools.h"
#include "modules/oscillators/OscLinFM.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::Increment;
using tv::test::LevelFor;
using tv::test::ModuleTestHost;
using P = OscLinFM::Param;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kCycle = 268435456.0; // 2^28
constexpr double kRate = 48000.0;
constexpr int kPitch = 69 * 128;

// Cycles of the phase accumulator read for the value published after sample
// i of a run that started at a fresh instance: the value of sample i - 1.
double CyclesAt(long i, std::int32_t inc)
{
    const std::uint64_t phase = (static_cast<std::uint64_t>(i - 1) * static_cast<std::uint64_t>(inc)) % (1u << 28);
    return static_cast<double>(phase) / kCycle;
}

// One table step of a 0.75 sine, the reads' resolution.
constexpr double kTableStep = 0.75 * kTwoPi / 4096.0 * 1.05;

// Harmonic amplitude a_j of the saw set's level with n harmonics.
double SawHarmonic(int j, int n)
{
    if (j == 1)
        return 0.5;
    if (j > n)
        return 0.0;
    return 0.5 * (0.54 + 0.46 * std::cos((j - 1) * (std::numbers::pi / 2.0) / (n - 1))) / j;
}

TEST(OscLinFM, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeOscLinFM);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 1);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.audioPortParams, (std::vector<int>{2}));
    EXPECT_EQ(d.modPortParams, (std::vector<int>{13, 4, 8, 10}));
    EXPECT_EQ(d.gatePortParams, (std::vector<int>{14}));
    EXPECT_EQ(d.syncPortParams, (std::vector<int>{11}));
    EXPECT_EQ(d.audioOutputs, 1);
    EXPECT_EQ(d.syncOutputs, 1);
    EXPECT_EQ(d.paramsUsed, 15);
    EXPECT_EQ(d.extraParamsUsed, 0);

    IParameter& wave = m.Record(P::kWave);
    EXPECT_EQ(wave.GetDefault(), 0.0);
    EXPECT_STREQ(wave.DisplayTextForValue(2), "Square");
    EXPECT_STREQ(wave.DisplayTextForValue(3), "Triangle");
    EXPECT_EQ(m.Record(P::kFmDepth).GetMax(), 1.0);
    EXPECT_EQ(m.Record(P::kFmDepthModDepth).GetMin(), 0.0);
    char text[IParameter::kDisplayBufferLength];
    const struct {
        int index;
        double value;
        const char* shown;
    } texts[] = {{P::kFine, 64.0, "50"},
                 {P::kPitchMod1Depth, -3072.0, "-2.00"},
                 {P::kPitchMod2Depth, 768.0, "0.50"},
                 {P::kStartPhase, 0.25, "90"}};
    for (const auto& t : texts) {
        m.Record(t.index).ParamDisplayText(t.value, false, text, true);
        EXPECT_STREQ(text, t.shown) << t.index;
    }
    EXPECT_STREQ(m.Record(15).GetName(), "M:0 P:15");
}

TEST(OscLinFM, WavesWithoutFm)
{
    // Harmonic amplitudes from the tables' harmonic sums: sine, saw and
    // triangle read once at 1.5 times the table; the square is the difference
    // of two saw reads half a cycle apart (odd harmonics doubled, even gone).
    const std::int32_t inc = Increment(kPitch, kRate);
    const int n = osc::kHarmonics[LevelFor(inc)];
    const double hz = inc * kRate / kCycle;
    struct Case {
        int wave;
        int harmonic;
        double amplitude;
    };
    const Case cases[] = {
        {OscLinFM::kSine, 1, 0.75},
        {OscLinFM::kSine, 2, 0.0},
        {OscLinFM::kSaw, 1, 0.75},
        {OscLinFM::kSaw, 2, 1.5 * SawHarmonic(2, n)},
        {OscLinFM::kSaw, 7, 1.5 * SawHarmonic(7, n)},
        {OscLinFM::kSquare, 1, 1.0},
        {OscLinFM::kSquare, 2, 0.0},
        {OscLinFM::kSquare, 3, 2.0 * SawHarmonic(3, n)},
        {OscLinFM::kTriangle, 1, 0.75},
        {OscLinFM::kTriangle, 2, 0.0},
        {OscLinFM::kTriangle, 3, 1.5 * 0.5 / 9.0},
    };
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeOscLinFM, kRate);
        m.SetPitch(kPitch);
        m.SetParam(P::kWave, c.wave);
        m.SetParam(P::kFmDepth, 1.0); // no effect while the FM input is unconnected
        const std::vector<double> y = m.Run(48000);
        EXPECT_NEAR(tv::test::DftMagnitude(y, kRate, c.harmonic * hz), c.amplitude, 0.002)
            << "wave " << c.wave << " harmonic " << c.harmonic;
    }
}

// A constant FM input shifts both read points by input x depth cycles, taken
// modulo one cycle (backwards for negative values); the accumulator and the
// sync output keep the unmodulated cycle.
TEST(OscLinFM, ConstantInputShiftsTheReadPoints)
{
    const std::int32_t inc = Increment(kPitch, kRate);
    const double inputs[] = {0.25, -0.25, 0.5, 1.25, -0.8, 0.1};
    ModuleTestHost plain(kTypeOscLinFM, kRate);
    plain.SetPitch(kPitch);
    const std::vector<double> plainSync = plain.Run(24000, kSignalSync);
    for (double input : inputs) {
        for (int wave : {OscLinFM::kSine, OscLinFM::kSquare}) {
            ModuleTestHost m(kTypeOscLinFM, kRate);
            m.SetPitch(kPitch);
            m.SetParam(P::kWave, wave);
            m.SetParam(P::kFmDepth, 1.0);
            m.Connect(P::kFmIn) = input;
            std::vector<double> audio, sync;
            for (long i = 0; i < 24000; ++i) {
                m.Step();
                audio.push_back(m.Output(kSignalAudio));
                sync.push_back(m.Output(kSignalSync));
            }
            EXPECT_EQ(sync, plainSync) << input;
            for (long i = 4800; i < 24000; ++i) {
                const double x = CyclesAt(i, inc) + input;
                if (wave == OscLinFM::kSine) {
                    ASSERT_NEAR(audio[static_cast<std::size_t>(i)], 0.75 * std::sin(kTwoPi * x), kTableStep)
                        << input << " at " << i;
                }
            }
            if (wave == OscLinFM::kSquare) {
                // Phase of the fundamental against the unshifted accumulator.
                const double hz = inc * kRate / kCycle;
                std::complex<double> sum = 0.0;
                for (long i = 4800; i < 24000; ++i)
                    sum += audio[static_cast<std::size_t>(i)] * std::polar(1.0, -kTwoPi * CyclesAt(i, inc));
                // The square's fundamental is sin(2 pi (x + shift)): its phase against e^(2 pi i x).
                double error = std::arg(sum * std::complex<double>(0.0, 1.0)) / kTwoPi - input;
                error -= std::round(error);
                EXPECT_NEAR(error, 0.0, 1e-3) << input;
                EXPECT_NEAR(tv::test::DftMagnitude(std::vector<double>(audio.begin() + 4800, audio.end()), kRate, hz),
                            1.0, 0.002);
            }
        }
    }
}

// One bilinear stage of the 2 kHz low-pass (no prewarping) at omega.
std::complex<double> Stage(double omega, double rate)
{
    const double g0 = kTwoPi * OscLinFM::kFmCutoff / rate;
    const std::complex<double> z1 = std::polar(1.0, -omega);
    return g0 / (g0 + 2.0) * (1.0 + z1) / (1.0 + (g0 - 2.0) / (g0 + 2.0) * z1);
}

// With the phase held at 0 by the sync input, the sine reads 0.75 sin(2 pi D y):
// for y = A |H| sin(w n) its fundamental is 0.75 x 2 J1(2 pi D A |H|).
TEST(OscLinFM, FmInputPassesAFourPoleLowPassAt2kHz)
{
    struct Case {
        double rate, hz;
    };
    const Case cases[] = {{48000.0, 500.0},  {48000.0, 1000.0}, {48000.0, 2000.0}, {48000.0, 4000.0},
                          {48000.0, 8000.0}, {44100.0, 2205.0}, {96000.0, 6000.0}, {32000.0, 1000.0}};
    for (const Case& c : cases) {
        const double omega = kTwoPi * c.hz / c.rate;
        const double h = std::pow(std::abs(Stage(omega, c.rate)), 4.0);
        // Amplitude and depth chosen for a swing of 0.15 cycles whatever the gain.
        const double depth = 0.5;
        const double amplitude = 0.15 / (depth * h);
        const double beta = kTwoPi * depth * amplitude * h;
        ModuleTestHost m(kTypeOscLinFM, c.rate);
        m.SetParam(P::kFmDepth, depth);
        double& fm = m.Connect(P::kFmIn);
        m.Connect(P::kSyncIn) = 1.0;
        const long settle = static_cast<long>(c.rate / 10);
        const long window = static_cast<long>(c.rate);
        const std::vector<double> y = m.Run(settle + window, kSignalAudio, 0,
                                            [&](long i) { fm = amplitude * std::sin(omega * static_cast<double>(i)); });
        const std::vector<double> tail(y.begin() + settle, y.end());
        EXPECT_NEAR(tv::test::DftMagnitude(tail, c.rate, c.hz), 0.75 * 2.0 * std::cyl_bessel_j(1.0, beta), 0.002)
            << c.hz << " Hz at " << c.rate << ", four-pole gain " << h;
    }
    // The reference gains at 48 kHz: 0.8942 per stage at 1 kHz, 0.6393 through all four.
    EXPECT_NEAR(std::abs(Stage(kTwoPi * 1000.0 / 48000.0, 48000.0)), 0.8942, 5e-5);
    EXPECT_NEAR(std::pow(std::abs(Stage(kTwoPi * 1000.0 / 48000.0, 48000.0)), 4.0), 0.6393, 5e-5);
}

// FM amount = depth x ((modulation - 1) x modulation depth + 1), or the depth
// alone while the depth modulation is unconnected; a filtered input of 1 then
// shifts the read points by that many cycles.
TEST(OscLinFM, FmDepthAndItsModulation)
{
    struct Case {
        double depth, modDepth;
        bool modConnected;
        double mod;
    };
    const Case cases[] = {
        {0.25, 0.0, false, 0.0}, {0.25, 1.0, false, 0.0}, {0.5, 1.0, true, 0.5},  {0.5, 0.5, true, 0.0},
        {1.0, 1.0, true, 0.0},   {0.1, 0.0, true, 7.0},   {0.25, 1.0, true, 3.0}, {0.4, 0.25, true, -1.0},
    };
    const std::int32_t inc = Increment(kPitch, kRate);
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeOscLinFM, kRate);
        m.SetPitch(kPitch);
        m.SetParam(P::kFmDepth, c.depth);
        m.SetParam(P::kFmDepthModDepth, c.modDepth);
        m.Connect(P::kFmIn) = 1.0;
        if (c.modConnected)
            m.Connect(P::kFmDepthMod) = c.mod;
        const double shift = c.depth * (c.modConnected ? (c.mod - 1.0) * c.modDepth + 1.0 : 1.0);
        const std::vector<double> y = m.Run(12000);
        for (long i = 4800; i < 12000; ++i)
            ASSERT_NEAR(y[static_cast<std::size_t>(i)], 0.75 * std::sin(kTwoPi * (CyclesAt(i, inc) + shift)),
                        kTableStep)
                << c.depth << " " << c.modDepth << " " << c.mod << " at " << i;
    }
}

// The amount is recomputed only at control ticks while the input is
// connected: a change of depth takes effect at the next tick.
TEST(OscLinFM, AmountFollowsTheControlTicks)
{
    ModuleTestHost m(kTypeOscLinFM, kRate);
    m.SetPitch(kPitch);
    m.SetParam(P::kFmDepth, 0.25);
    m.Connect(P::kFmIn) = 1.0;
    m.Run(4800 + 10); // ten samples into a block
    m.SetParam(P::kFmDepth, 0.5);
    const std::int32_t inc = Increment(kPitch, kRate);
    const std::vector<double> y = m.Run(100);
    for (long k = 0; k < 100; ++k) {
        // Published after sample i: the value of sample i - 1, which reads the
        // new amount from the tick at 4848 (a block is 48 samples) on.
        const long i = 4810 + k;
        const double shift = i - 1 >= 4848 ? 0.5 : 0.25;
        ASSERT_NEAR(y[static_cast<std::size_t>(k)], 0.75 * std::sin(kTwoPi * (CyclesAt(i, inc) + shift)), kTableStep)
            << k;
    }
}

TEST(OscLinFM, GateRestartsAtThePhaseAndSyncHoldsIt)
{
    ModuleTestHost m(kTypeOscLinFM, kRate);
    m.SetParam(P::kStartPhase, 0.25);
    double& gate = m.Connect(P::kGate);
    m.Connect(P::kFmIn) = 0.0;
    m.SetParam(P::kFmDepth, 1.0);
    m.Run(1000);
    while (m.SamplesRun() % m.BlockLength() != 0)
        m.Step();
    gate = 1.0;
    m.Step(); // the tick sees the rise; this sample restarts
    m.Step(); // its value is published now
    EXPECT_NEAR(m.Output(kSignalAudio), 0.75, 1e-9);

    double& sync = m.Connect(P::kSyncIn);
    sync = 1.0;
    const std::vector<double> held = m.Run(200);
    for (std::size_t k = 1; k < held.size(); ++k)
        ASSERT_NEAR(held[k], 0.0, 1e-9) << k; // phase 0, no offset from a filtered 0
}

// Inputs far out of range, infinite or NaN never read outside the tables,
// and the filter recovers as soon as the input is finite again.
TEST(OscLinFM, HostileFmInputs)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[] = {1e6, -1e6, 1e300, -1e300, inf, -inf, std::nan("")};
    const std::int32_t inc = Increment(kPitch, kRate);
    for (int wave = 0; wave < 4; ++wave) {
        for (double b : bad) {
            ModuleTestHost m(kTypeOscLinFM, kRate);
            m.SetPitch(kPitch);
            m.SetParam(P::kWave, wave);
            m.SetParam(P::kFmDepth, 1.0);
            m.SetParam(P::kFmDepthModDepth, 1.0);
            double& fm = m.Connect(P::kFmIn);
            double& mod = m.Connect(P::kFmDepthMod);
            fm = b;
            mod = b;
            for (double v : m.Run(2000))
                ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 2.0) << wave << " " << b;
            if (wave != OscLinFM::kSine)
                continue;
            fm = 0.25;
            mod = 1.0;
            const long start = m.SamplesRun();
            const std::vector<double> y = m.Run(9600);
            for (long k = 4800; k < 9600; ++k)
                ASSERT_NEAR(y[static_cast<std::size_t>(k)], 0.75 * std::sin(kTwoPi * (CyclesAt(start + k, inc) + 0.25)),
                            kTableStep)
                    << b << " at " << k;
        }
    }
}

} // namespace
