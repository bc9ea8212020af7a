// Ladder filter (types 3 and 40): linear response against the analytic
// cascade, bypass, mode-change reset, stereo channels, table sharing across
// sample rates, out-of-range modulation, and runs of samples against one
// sample at a time.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tuning/Pitch.h"
#include "tests/modules/FilterTestTools.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/ModuleTestHost.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/LadderK35Face.h"

using tv::test::ModuleRig;

namespace {

constexpr int kBaseIndex = 8832; // pitch index of 440 Hz
// Level 1, input 1, level 2, input 2.
constexpr tv::test::LevelledInputPorts kInputPorts = {3, 4, 5, 6};

// Plain cutoff value whose pitch index is exactly `index`.
double CutoffValue(int index)
{
    return (index + 0.5) / 17280.0;
}

// Response of one bilinear stage (no prewarping, T = 1) of analogue cutoff w
// rad/sample at digital frequency omega: 'L' low-pass w/(s+w), 'H' high-pass s/(s+w).
std::complex<double> Stage(char kind, double w, double omega)
{
    const std::complex<double> z1 = std::polar(1.0, -omega);
    const double h = 1.0 / (w + 2.0);
    const double c2 = (w - 2.0) * h;
    const std::complex<double> num = kind == 'L' ? w * h * (1.0 + z1) : 2.0 * h * (1.0 - z1);
    return num / (1.0 + c2 * z1);
}

double CascadeGain(const std::string& stages, double w, double omega)
{
    std::complex<double> h = 1.0;
    for (char c : stages)
        h *= Stage(c, w, omega);
    return std::abs(h);
}

// Measured gain of the rig's first audio output for a unit sine on input 1.
double MeasureGain(ModuleRig& rig, double& in, double hz)
{
    return tv::test::MeasureGain(rig, in, hz, 0, 1.0, 3000);
}

double W(int index, double sampleRate)
{
    const int i = index < 0 ? 0 : (index > kPitchMax ? kPitchMax : index);
    return PitchToFrequency(i) * 2.0 * std::numbers::pi / sampleRate;
}

const double kTestHz[10] = {30, 90, 200, 350, 440, 600, 1200, 3000, 8000, 18000};

void ExpectCascade(ModuleRig& rig, double& in, const std::string& stages, int index, const std::string& what)
{
    const double w = W(index, rig.SampleRate());
    for (double hz : kTestHz) {
        const double omega = 2.0 * std::numbers::pi * hz / rig.SampleRate();
        const double expectedDb = 20.0 * std::log10(CascadeGain(stages, w, omega));
        const double measuredDb = 20.0 * std::log10(MeasureGain(rig, in, hz));
        EXPECT_NEAR(measuredDb, expectedDb, 0.1) << what << " at " << hz << " Hz";
    }
}

struct ResponseCase {
    int mode;
    const char* stages;
    double drive = 1.0;
    double keyTracking = 0.0;
    double modDepth = 0.0; // cutoff modulation 1 (input at 0.5 when the depth is not 0)
    int indexShift = 0;    // expected shift of the cutoff index
};

} // namespace

TEST(Ladder, ResonanceZeroMatchesLinearCascade)
{
    const ResponseCase cases[] = {
        {1, "LLLL"},
        {2, "LLL"},
        {3, "LL"},
        {4, "L"},
        {5, "HHHH"},
        {6, "HHH"},
        {7, "HH"},
        {8, "H"},
        {9, "LHLH"},
        {10, "LH"},
        // The drive is divided out again: without feedback it changes nothing.
        {1, "LLLL", 6.0},
        // Played pitch 60 against reference note 48: 1536 pitch units.
        {1, "LLLL", 1.0, 1.0, 0.0, 1536},
        {5, "HHHH", 1.0, -0.5, 0.0, -768},
        {9, "LHLH", 1.0, 0.0, -1000.0, -500},
    };
    ModuleRig rig(kTypeLadder, 48000.0);
    double& in = rig.Connect(LadderK35Face::kInput1);
    rig.SetParam(LadderK35Face::kLevel1, 1.0);
    rig.SetParam(LadderK35Face::kCutoff, CutoffValue(kBaseIndex));
    double* mod = nullptr;
    for (const ResponseCase& c : cases) {
        rig.SetParam(LadderK35Face::kMode, c.mode);
        rig.SetParam(LadderK35Face::kDrive, c.drive);
        rig.SetParam(LadderK35Face::kKeyTracking, c.keyTracking);
        rig.SetParam(LadderK35Face::kCutoffDepth1, c.modDepth);
        if (c.modDepth != 0.0 && !mod)
            mod = &rig.Connect(LadderK35Face::kCutoffMod1);
        if (mod)
            *mod = 0.5;
        ExpectCascade(rig, in, c.stages, kBaseIndex + c.indexShift,
                      "mode " + std::to_string(c.mode) + " drive " + std::to_string(c.drive) + " key " +
                          std::to_string(c.keyTracking) + " mod " + std::to_string(c.modDepth));
    }
}

TEST(Ladder, TablesOfEachRateStayWithTheirInstances)
{
    ModuleRig a(kTypeLadder, 44100.0);
    double& inA = a.Connect(LadderK35Face::kInput1);
    a.SetParam(LadderK35Face::kLevel1, 1.0);
    a.SetParam(LadderK35Face::kCutoff, CutoffValue(kBaseIndex));
    ExpectCascade(a, inA, "LLLL", kBaseIndex, "44.1 kHz");

    // A second plug-in object at another rate, then a new cutoff on the first.
    ModuleRig b(kTypeLadder, 96000.0);
    double& inB = b.Connect(LadderK35Face::kInput1);
    b.SetParam(LadderK35Face::kLevel1, 1.0);
    b.SetParam(LadderK35Face::kCutoff, CutoffValue(kBaseIndex));
    a.SetParam(LadderK35Face::kCutoff, CutoffValue(kBaseIndex + 1000));
    ExpectCascade(a, inA, "LLLL", kBaseIndex + 1000, "44.1 kHz after 96 kHz");
    ExpectCascade(b, inB, "LLLL", kBaseIndex, "96 kHz");
}

TEST(Ladder, BypassPassesLevelledInputsUnfiltered)
{
    ModuleRig mono(kTypeLadder);
    ModuleRig stereo(kTypeStereoLadder);
    tv::test::ExpectBypassPassesLevelledInputs(mono, stereo, kInputPorts, [](ModuleRig& rig) {
        rig.SetParam(LadderK35Face::kMode, 0);
        rig.SetParam(LadderK35Face::kDrive, 4.0); // no drive in bypass
    });
}

TEST(Ladder, EveryModeChangeResetsTheStages)
{
    for (int type : {kTypeLadder, kTypeStereoLadder}) {
        ModuleRig rig(type);
        rig.Connect(LadderK35Face::kInput1); // silent input
        rig.SetParam(LadderK35Face::kCutoff, CutoffValue(kBaseIndex));
        rig.SetParam(LadderK35Face::kMode, 1);
        rig.Run(20000);
        ASSERT_LT(std::fabs(rig.Output(kSignalAudio, 0)), 1e-9) << type;
        rig.SetParam(LadderK35Face::kMode, 1); // the same mode again
        double peak = 0.0;
        for (double y : rig.Run(2000))
            peak = std::max(peak, std::fabs(y));
        EXPECT_GT(peak, 1e-6) << "type " << type << " rings out from the reset state";
        EXPECT_LT(peak, 1e-3) << "type " << type << " clicks: the ring-out must stay below -60 dBFS";
    }
}

TEST(Ladder, FullResonanceOscillatesBySelfFromTheQuietReset)
{
    ModuleRig rig(kTypeLadder);
    rig.Connect(LadderK35Face::kInput1); // silent input
    rig.SetParam(LadderK35Face::kCutoff, CutoffValue(kBaseIndex));
    rig.SetParam(LadderK35Face::kResonance, 1.0);
    rig.SetParam(LadderK35Face::kMode, 1);
    double peak = 0.0;
    for (double y : rig.Run(44100))
        peak = std::max(peak, std::fabs(y));
    EXPECT_GT(peak, 0.1);
}

TEST(Ladder, StereoChannelsRunTheMonoFilter)
{
    ModuleRig stereo(kTypeStereoLadder);
    ModuleRig left(kTypeLadder);
    ModuleRig right(kTypeLadder);
    // Resonance and drive bring in the clipped feedback.
    tv::test::ExpectStereoRunsTheMonoForm(
        stereo, left, right, kInputPorts,
        [](ModuleRig& r) {
            r.SetParam(LadderK35Face::kMode, 9);
            r.SetParam(LadderK35Face::kCutoff, CutoffValue(9000));
            r.SetParam(LadderK35Face::kResonance, 0.7);
            r.SetParam(LadderK35Face::kDrive, 3.0);
        },
        4000);
}

TEST(Ladder, ModulationOutOfRangeReadsTheTableEnds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double cutoffMod;    // depth 12289 times this
        double resonanceMod; // depth 1 times this
        int expectedIndex;   // the table entry the filter must use
        double expectedResonance;
    };
    const Case cases[] = {
        {-1.0, 0.0, 0, 0.3},                                                         // index below 0
        {1.0, 0.0, kPitchMax, 0.3},                                                  // above 17280
        {-inf, 2.0, 0, 1.0},        {inf, -5.0, kPitchMax, 0.0}, {nan, nan, 0, 0.0}, // a NaN counts as 0
    };
    for (const Case& c : cases) {
        ModuleRig rig(kTypeLadder);
        ModuleRig reference(kTypeLadder);
        double& in = rig.Connect(LadderK35Face::kInput1);
        double& refIn = reference.Connect(LadderK35Face::kInput1);
        rig.SetParam(LadderK35Face::kCutoff, CutoffValue(8000));
        rig.SetParam(LadderK35Face::kResonance, 0.3);
        rig.SetParam(LadderK35Face::kCutoffDepth1, 12289.0);
        rig.Connect(LadderK35Face::kCutoffMod1) = c.cutoffMod;
        rig.SetParam(LadderK35Face::kResonanceDepth, 1.0);
        rig.Connect(LadderK35Face::kResonanceMod) = c.resonanceMod;
        reference.SetParam(LadderK35Face::kCutoff, CutoffValue(c.expectedIndex));
        reference.SetParam(LadderK35Face::kResonance, c.expectedResonance);
        for (int n = 0; n < 3000; ++n) {
            in = refIn = std::sin(0.02 * n) * 2.0;
            rig.Step();
            reference.Step();
            ASSERT_TRUE(std::isfinite(rig.Output(kSignalAudio, 0)));
            ASSERT_NEAR(rig.Output(kSignalAudio, 0), reference.Output(kSignalAudio, 0), 1e-12)
                << "mod " << c.cutoffMod << " sample " << n;
        }
    }
}

namespace {

// A connected selector's feed in each of two hosts.
struct FeedPair {
    double* one;
    double* runs;
    int kind;
};

// Random settings and connections for two hosts alike; out-of-range values
// now and then.
std::vector<FeedPair> SetUpAlike(std::mt19937& random, tv::test::ModuleTestHost& one, tv::test::ModuleTestHost& runs)
{
    using F = LadderK35Face;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto set = [&](int i, double v) {
        one.SetParam(i, v);
        runs.SetParam(i, v);
    };
    set(F::kMode, static_cast<double>(random() % 16)); // 15: out of range, filters as LP 24
    set(F::kCutoff, unit(random));
    set(F::kResonance, random() % 8 == 0 ? 1.5 * unit(random) - 0.2 : unit(random));
    set(F::kLevel1, 2.0 * unit(random));
    set(F::kLevel2, 2.0 * unit(random));
    for (int depth : {F::kCutoffDepth1, F::kCutoffDepth2}) // 1 to 10000 pitch units per unit
        set(depth, (random() % 2 ? 1.0 : -1.0) * std::pow(10.0, 4.0 * unit(random)));
    set(F::kDrive, random() % 8 == 0 ? 0.0 : 1.0 + 15.0 * unit(random));
    set(F::kKeyTracking, 2.0 * unit(random) - 1.0);
    set(F::kResonanceDepth, 2.0 * unit(random) - 1.0);
    std::vector<FeedPair> feeds;
    for (int selector : {F::kInput1, F::kInput2, F::kCutoffMod1, F::kCutoffMod2, F::kResonanceMod})
        if (random() % 4 != 0)
            feeds.push_back({&one.Connect(selector), &runs.Connect(selector), one.SelectorKind(selector)});
    return feeds;
}

std::vector<std::uint64_t> Bits(const std::vector<double>& v)
{
    std::vector<std::uint64_t> bits;
    for (double x : v)
        bits.push_back(std::bit_cast<std::uint64_t>(x));
    return bits;
}

} // namespace

// Runs of 1 to 64 samples, with inputs and modulations that move at each
// sample or hold through each run, play what one sample at a time plays, and
// leave the stages, coefficients and pending values alike (one sample at a
// time plays on alike afterwards).
TEST(Ladder, RunsPlayWhatOneSampleAtATimePlays)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 0.0};
    const unsigned perSampleKinds[] = {0u, 1u << kSignalAudio, (1u << kSignalAudio) | (1u << kSignalMod)};
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        const int type = seed % 2 ? kTypeStereoLadder : kTypeLadder;
        for (int output = 0; output < (type == kTypeStereoLadder ? 2 : 1); ++output) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " output " + std::to_string(output));
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            tv::test::ModuleTestHost one(type, 48000.0);
            tv::test::ModuleTestHost runs(type, 48000.0);
            const std::vector<FeedPair> feeds = SetUpAlike(random, one, runs);
            const unsigned perSample = perSampleKinds[random() % std::size(perSampleKinds)];
            const auto value = [&] {
                return random() % 40 == 0 ? odd[random() % std::size(odd)] : 4.0 * unit(random) - 2.0;
            };
            for (int segment = 0; segment < 4; ++segment) {
                const int pitch = static_cast<int>(random() % 128) * 128;
                one.SetPitch(pitch);
                runs.SetPitch(pitch);
                const double resonance = unit(random);
                one.SetParam(LadderK35Face::kResonance, resonance);
                runs.SetParam(LadderK35Face::kResonance, resonance);
                const int maxRun = 1 + static_cast<int>(random() % Module::kMaxRun);
                const long n = 100 + static_cast<long>(random() % 300);
                std::vector<std::vector<double>> values(feeds.size(), std::vector<double>(static_cast<std::size_t>(n)));
                for (std::size_t f = 0; f < feeds.size(); ++f) {
                    const bool moves = (perSample & (1u << feeds[f].kind)) != 0;
                    for (long i = 0; i < n; ++i)
                        values[f][static_cast<std::size_t>(i)] = moves || i == 0 ? value() : values[f][0];
                }
                const auto feed = [&](bool toRuns) {
                    return [&, toRuns](long i) {
                        for (std::size_t f = 0; f < feeds.size(); ++f)
                            *(toRuns ? feeds[f].runs : feeds[f].one) = values[f][static_cast<std::size_t>(i)];
                    };
                };
                const std::vector<double> expected = one.Run(n, kSignalAudio, output, feed(false));
                // The last segment one sample at a time: what the runs left.
                const std::vector<double> got =
                    segment < 3 ? runs.RunInRuns(n, maxRun, perSample, kSignalAudio, output, feed(true))
                                : runs.Run(n, kSignalAudio, output, feed(true));
                ASSERT_EQ(Bits(got), Bits(expected)) << "segment " << segment << ", runs of up to " << maxRun;
            }
        }
    }
}
