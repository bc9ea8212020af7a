// K35 filter (types 4 and 41): the response against the two-pole analogue
// prototype under the prewarped bilinear map (DC gain, cutoff, slopes), the
// resonance that rings but does not oscillate by itself, the feedback clip,
// cutoffs past half the rate, bypass, stereo channels, mode switches without
// a reset, the sample-rate reset and out-of-range modulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "modules/FilterTestTools.h"
#include "modules/ModuleTestHost.h"
#include "modules/filters/K35.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ExpectBypassPassesLevelledInputs;
using tv::test::ExpectStereoRunsTheMonoForm;
using tv::test::MeasureGain;
using tv::test::ModuleTestHost;
using tv::test::ToDecibels;
using P = K35::Param;

namespace {

constexpr tv::test::LevelledInputPorts kInputPorts = {P::kLevel1, P::kInput1, P::kLevel2, P::kInput2};
constexpr int kIndex1k = 10651; // pitch index of about 1 kHz

double CutoffValue(int index)
{
    return (index + 0.5) / 17280.0;
}

// The filter is the bilinear image (prewarped at its cutoff) of the analogue
// loop y = lp1 + HP(k LP(y)) for low-pass, y = hp1 + LP(HP(k y)) for
// high-pass, with one-pole sections 1 / (1 + s), s in units of the cutoff:
//   low-pass  H(s) = 1 / (s^2 + (2 - k) s + 1)
//   high-pass H(s) = s (1 + s) / (s^2 + (2 - k) s + 1)
double PrototypeGain(int mode, int index, double k, double hz, double rate)
{
    const int i = std::clamp(index, 0, kPitchMax);
    const double g = std::tan(std::min(PitchToFrequency(i) * std::numbers::pi / rate, 0.95 * std::numbers::pi / 2));
    const std::complex<double> s(0.0, std::tan(std::numbers::pi * hz / rate) / g);
    const std::complex<double> den = s * s + (2.0 - k) * s + 1.0;
    return std::abs(mode == K35::kLowPass ? 1.0 / den : s * (1.0 + s) / den);
}

const double kTestHz[] = {20, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

void ExpectPrototype(ModuleTestHost& m, double& in, int mode, int index, const std::string& what)
{
    for (double hz : kTestHz) {
        if (hz >= 0.45 * m.SampleRate())
            continue;
        const double expected = ToDecibels(PrototypeGain(mode, index, 0.01, hz, m.SampleRate()));
        EXPECT_NEAR(ToDecibels(MeasureGain(m, in, hz, 0, 0.5)), expected, 0.1) << what << " at " << hz << " Hz";
    }
}

struct ResponseCase {
    int mode;
    double drive = 1.0;
    double keyTracking = 0.0;
    double modDepth = 0.0; // cutoff modulation 1, its input at 0.5
    int indexShift = 0;
};

std::vector<double> Impulse(ModuleTestHost& m, double& in, long n)
{
    return m.Run(n, kSignalAudio, 0, [&](long i) { in = i == 0 ? 1.0 : 0.0; });
}

double Peak(const std::vector<double>& y, std::size_t from, std::size_t to)
{
    double p = 0.0;
    for (std::size_t i = from; i < to && i < y.size(); ++i)
        p = std::max(p, std::fabs(y[i]));
    return p;
}

} // namespace

// At resonance 0 (k = 0.01) the small feedback leaves the response linear to
// well within 0.1 dB.
TEST(K35, ResonanceZeroMatchesTheTwoPolePrototype)
{
    const ResponseCase cases[] = {
        {K35::kLowPass},
        {K35::kHighPass},
        {K35::kLowPass, 4.0},                 // the drive is divided out again
        {K35::kLowPass, 1.0, 1.0, 0.0, 1536}, // played note 60 against note 48
        {K35::kHighPass, 1.0, -0.5, 0.0, -768},
        {K35::kLowPass, 1.0, 0.0, -1000.0, -500},
    };
    // A second instance at another rate first: each keeps its own table.
    ModuleTestHost other(kTypeStereoK35, 96000.0);
    for (double rate : {44100.0, 48000.0}) {
        ModuleTestHost m(kTypeK35, rate);
        double& in = m.Connect(P::kInput1);
        double& mod = m.Connect(P::kCutoffMod1);
        mod = 0.5;
        m.SetParam(P::kLevel1, 1.0);
        m.SetParam(P::kCutoff, CutoffValue(kIndex1k));
        for (const ResponseCase& c : cases) {
            m.SetParam(P::kMode, c.mode);
            m.SetParam(P::kDrive, c.drive);
            m.SetParam(P::kKeyTracking, c.keyTracking);
            m.SetParam(P::kCutoffDepth1, c.modDepth);
            ExpectPrototype(m, in, c.mode, kIndex1k + c.indexShift,
                            "rate " + std::to_string(rate) + " mode " + std::to_string(c.mode) + " drive " +
                                std::to_string(c.drive) + " key " + std::to_string(c.keyTracking) + " mod " +
                                std::to_string(c.modDepth));
        }
    }
    double& in = other.Connect(P::kInput1);
    other.SetParam(P::kLevel1, 1.0);
    other.SetParam(P::kCutoff, CutoffValue(kIndex1k));
    ExpectPrototype(other, in, K35::kLowPass, kIndex1k, "96 kHz");
}

TEST(K35, DcGainCutoffAndSlopes)
{
    ModuleTestHost m(kTypeK35, 96000.0);
    double& in = m.Connect(P::kInput1);
    m.SetParam(P::kLevel1, 1.0);
    m.SetParam(P::kCutoff, CutoffValue(kIndex1k));
    const double fc = PitchToFrequency(kIndex1k);

    // DC: the low-pass passes it whole, the high-pass blocks it.
    in = 0.5;
    EXPECT_NEAR(m.Run(20000).back(), 0.5, 1e-6);
    m.SetParam(P::kMode, K35::kHighPass);
    EXPECT_NEAR(m.Run(20000).back(), 0.0, 1e-6);

    // At the cutoff both sit at 1 / (2 - k) and sqrt(2) / (2 - k).
    EXPECT_NEAR(MeasureGain(m, in, fc), std::sqrt(2.0) / 1.99, 2e-3);
    m.SetParam(P::kMode, K35::kLowPass);
    EXPECT_NEAR(MeasureGain(m, in, fc), 1.0 / 1.99, 2e-3);

    // Two poles above the cutoff, one zero at DC below it.
    const double lpSlope = ToDecibels(MeasureGain(m, in, 8 * fc) / MeasureGain(m, in, 4 * fc));
    EXPECT_NEAR(lpSlope, -12.0, 0.6) << "dB per octave";
    m.SetParam(P::kMode, K35::kHighPass);
    const double hpSlope =
        ToDecibels(MeasureGain(m, in, fc / 16, 0, 1.0, 4000, 48000) / MeasureGain(m, in, fc / 32, 0, 1.0, 4000, 48000));
    EXPECT_NEAR(hpSlope, 6.0, 0.3) << "dB per octave";
}

// k = 1.7 r + 0.01 stays below the loop's limit of 2: at full resonance an
// impulse rings near the cutoff and dies away, and silence stays silent.
TEST(K35, FullResonanceRingsButDoesNotOscillateBySelf)
{
    for (int mode : {K35::kLowPass, K35::kHighPass}) {
        ModuleTestHost m(kTypeK35, 48000.0);
        double& in = m.Connect(P::kInput1);
        m.SetParam(P::kLevel1, 1.0);
        m.SetParam(P::kMode, mode);
        m.SetParam(P::kCutoff, CutoffValue(kIndex1k));
        m.SetParam(P::kResonance, 1.0);
        m.Run(48); // the coefficients arrive at the first control tick

        const std::vector<double> y = Impulse(m, in, 48000);
        EXPECT_GT(Peak(y, 0, 480), 0.05) << mode;
        EXPECT_LT(Peak(y, 24000, 48000), 1e-9) << mode << ": the ringing must die away";
        // Rising zero crossings while it rings: about the cutoff.
        std::vector<long> rises;
        for (long i = 200; i < 2400; ++i)
            if (y[i - 1] < 0.0 && y[i] >= 0.0 && std::fabs(y[i + 4]) > 1e-6)
                rises.push_back(i);
        ASSERT_GE(rises.size(), 3u) << mode;
        const double hz = 48000.0 * static_cast<double>(rises.size() - 1) / (rises.back() - rises.front());
        EXPECT_NEAR(hz / PitchToFrequency(kIndex1k), 1.0, 0.05) << mode;

        in = 0.0;
        const std::vector<double> quiet = m.Run(96000);
        EXPECT_LT(Peak(quiet, 48000, 96000), 1e-9) << mode << ": no oscillation from silence";
    }
}

// The resonant peak grows with the resonance; the clip of the feedback to
// +-4 flattens it at high levels.
TEST(K35, ResonancePeaksAtTheCutoffAndTheClipLimitsIt)
{
    ModuleTestHost m(kTypeK35, 48000.0);
    double& in = m.Connect(P::kInput1);
    m.SetParam(P::kLevel1, 1.0);
    m.SetParam(P::kCutoff, CutoffValue(kIndex1k));
    const double fc = PitchToFrequency(kIndex1k);
    m.SetParam(P::kResonance, 1.0);
    const double quiet = MeasureGain(m, in, fc, 0, 0.01);
    EXPECT_GT(quiet, 1.0 / (2.0 - 1.71)) << "at least the linear loop's peak";
    EXPECT_GT(quiet, 2.0 * MeasureGain(m, in, fc / 2, 0, 0.01));
    EXPECT_GT(quiet, 4.0 * MeasureGain(m, in, fc * 2, 0, 0.01));
    EXPECT_LT(MeasureGain(m, in, fc, 0, 50.0), 0.5 * quiet);
}

// Below about 42 kHz the top cutoffs would put the tangent's argument at or
// past pi / 2: it stops below, and the filter stays a stable low-pass.
TEST(K35, CutoffsPastHalfTheRateStayStable)
{
    for (double rate : {32000.0, 38000.0, 44100.0}) {
        for (int mode : {K35::kLowPass, K35::kHighPass}) {
            for (double r : {0.0, 1.0}) {
                ModuleTestHost m(kTypeK35, rate);
                double& in = m.Connect(P::kInput1);
                m.SetParam(P::kLevel1, 1.0);
                m.SetParam(P::kMode, mode);
                m.SetParam(P::kCutoff, 1.0);
                m.SetParam(P::kResonance, r);
                std::uint32_t state = 1;
                double peak = 0.0;
                for (double y : m.Run(static_cast<long>(rate), kSignalAudio, 0, [&](long) {
                         state = state * 1664525u + 1013904223u;
                         in = static_cast<double>(state) / 2147483648.0 - 1.0;
                     }))
                    peak = std::max(peak, std::fabs(y));
                EXPECT_TRUE(std::isfinite(peak)) << rate << " mode " << mode << " r " << r;
                EXPECT_LT(peak, 20.0) << rate << " mode " << mode << " r " << r;
                if (r == 0.0) {
                    EXPECT_NEAR(ToDecibels(MeasureGain(m, in, 1000.0)),
                                ToDecibels(PrototypeGain(mode, kPitchMax, 0.01, 1000.0, rate)), 0.1)
                        << rate << " mode " << mode;
                }
            }
        }
    }
}

TEST(K35, BypassPassesLevelledInputsWithoutDrive)
{
    ModuleTestHost mono(kTypeK35);
    ModuleTestHost stereo(kTypeStereoK35);
    ExpectBypassPassesLevelledInputs(mono, stereo, kInputPorts, [](ModuleTestHost& m) {
        m.SetParam(P::kMode, K35::kBypass);
        m.SetParam(P::kDrive, 4.0);
    });
}

TEST(K35, StereoChannelsRunTheMonoFilter)
{
    ModuleTestHost stereo(kTypeStereoK35);
    ModuleTestHost left(kTypeK35);
    ModuleTestHost right(kTypeK35);
    ExpectStereoRunsTheMonoForm(
        stereo, left, right, kInputPorts,
        [](ModuleTestHost& m) {
            m.SetParam(P::kMode, K35::kHighPass);
            m.SetParam(P::kCutoff, CutoffValue(9000));
            m.SetParam(P::kResonance, 0.8);
            m.SetParam(P::kDrive, 3.0);
        },
        4000);
}

// Unlike the ladder, setting the mode (even to the same one) resets nothing:
// a DC through the low-pass stays where it is.
TEST(K35, SettingTheModeKeepsTheStates)
{
    ModuleTestHost m(kTypeK35, 48000.0);
    double& in = m.Connect(P::kInput1);
    m.SetParam(P::kLevel1, 1.0);
    m.SetParam(P::kCutoff, CutoffValue(kIndex1k));
    in = 0.5;
    m.Run(48 * 100 + 17); // the change comes in mid-block
    ASSERT_NEAR(m.Output(kSignalAudio), 0.5, 1e-6);
    m.SetParam(P::kMode, K35::kLowPass);
    for (double y : m.Run(48 * 10))
        ASSERT_NEAR(y, 0.5, 1e-6);
}

// A sample-rate change resets the filter and the stored resonance; setting
// parameter 2 again brings the resonance back.
TEST(K35, SampleRateChangeClearsTheResonance)
{
    ModuleTestHost m(kTypeK35, 48000.0);
    double& in = m.Connect(P::kInput1);
    m.SetParam(P::kLevel1, 1.0);
    m.SetParam(P::kCutoff, CutoffValue(kIndex1k));
    m.SetParam(P::kResonance, 0.5);
    const double fc = PitchToFrequency(kIndex1k);
    const double resonant = MeasureGain(m, in, fc);
    m.Get().SetSampleRate(48000.0);
    EXPECT_NEAR(MeasureGain(m, in, fc), 1.0 / 1.99, 2e-3);
    m.SetParam(P::kResonance, 0.5);
    EXPECT_NEAR(MeasureGain(m, in, fc), resonant, 1e-4);
}

// A silent filter never decays into denormals (which cost many times the
// normal arithmetic): the alternating offset keeps its states away from 0,
// in the stereo form too.
TEST(K35, SilenceLeavesNoDenormals)
{
    for (int type : {kTypeK35, kTypeStereoK35}) {
        for (int mode : {K35::kLowPass, K35::kHighPass}) {
            ModuleTestHost m(type, 48000.0, true);
            m.SetParam(P::kMode, mode);
            for (int n = 0; n < 96000; ++n) {
                m.Step();
                for (int o = 0; o < m.Descriptor().audioOutputs; ++o)
                    ASSERT_NE(std::fpclassify(m.Output(kSignalAudio, o)), FP_SUBNORMAL)
                        << "type " << type << " mode " << mode << " sample " << n;
            }
        }
    }
}

TEST(K35, ModulationOutOfRangeReadsTheTableEnds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double cutoffMod;    // depth 12289 times this
        double resonanceMod; // depth 1 times this
        int expectedIndex;
        double expectedResonance;
    };
    const Case cases[] = {
        {-1.0, 0.0, 0, 0.3},         {1.0, 0.0, kPitchMax, 0.3}, {-inf, 2.0, 0, 1.0},
        {inf, -5.0, kPitchMax, 0.0}, {nan, nan, 0, 0.0}, // a NaN counts as 0
    };
    for (const Case& c : cases) {
        for (int type : {kTypeK35, kTypeStereoK35}) {
            ModuleTestHost m(type);
            ModuleTestHost reference(type);
            double& in = m.Connect(P::kInput1);
            double& refIn = reference.Connect(P::kInput1);
            m.SetParam(P::kCutoff, CutoffValue(8000));
            m.SetParam(P::kResonance, 0.3);
            m.SetParam(P::kCutoffDepth1, 12289.0);
            m.Connect(P::kCutoffMod1) = c.cutoffMod;
            m.SetParam(P::kResonanceDepth, 1.0);
            m.Connect(P::kResonanceMod) = c.resonanceMod;
            reference.SetParam(P::kCutoff, CutoffValue(c.expectedIndex));
            reference.SetParam(P::kResonance, c.expectedResonance);
            for (int n = 0; n < 3000; ++n) {
                in = refIn = std::sin(0.02 * n) * 2.0;
                m.Step();
                reference.Step();
                ASSERT_TRUE(std::isfinite(m.Output(kSignalAudio, 0)));
                ASSERT_EQ(m.Output(kSignalAudio, 0), reference.Output(kSignalAudio, 0))
                    << "type " << type << " mod " << c.cutoffMod << " sample " << n;
            }
        }
    }
}
