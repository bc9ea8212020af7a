// Ladder filter (types 3 and 40): linear response against the analytic
// cascade, bypass, mode-change reset, stereo channels, table sharing across
// sample rates and out-of-range modulation.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tuning/Pitch.h"
#include "tests/modules/FilterTestTools.h"
#include "tests/modules/ModuleRig.h"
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
