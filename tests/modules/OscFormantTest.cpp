// Osc. Formant (type 19): partial weights of the two enclosing harmonics,
// "Fixed" formants against the fundamental, the per-cycle damping, "Ring",
// silence above the top pitch at every rate, the panel's knobs, and
// non-finite modulation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "core/ModuleDescriptor.h"
#include "framework/IParameter.h"
#include "host/Analysis.h"
#include "modules/ModuleTestHost.h"
#include "modules/OscTestTools.h"
#include "modules/oscillators/OscFormant.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::Increment;
using tv::test::ModuleTestHost;
using tv::test::Played;
using P = OscFormant::Param;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = 48000.0; // whole blocks of 48: the glides land on their targets
const double kLn50 = std::log(50.0);

// Plain value of the formant knob for a pitch index.
double FormantValue(int index)
{
    return (index + 0.5) / 15872.0;
}

struct Harmonic {
    double number; // multiple of the fundamental (any real for "Ring")
    double amplitude;
};

// Runs past the glides, then checks the amplitudes of the given components.
void ExpectComponents(ModuleTestHost& m, int pitch, const std::vector<Harmonic>& expected, double tol = 0.003)
{
    const double rate = m.SampleRate();
    m.Run(static_cast<long>(rate / 50));
    const std::vector<double> y = m.Run(static_cast<long>(rate));
    const double f0 = Played(Increment(pitch, rate), rate);
    for (const Harmonic& h : expected)
        EXPECT_NEAR(tv::test::DftMagnitude(y, rate, h.number * f0), h.amplitude, tol) << "harmonic " << h.number;
}

TEST(OscFormant, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeOscFormant);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 1);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.modPortParams, (std::vector<int>{5, 7, 11, 13}));
    EXPECT_EQ(d.audioOutputs, 1);
    EXPECT_EQ(d.syncOutputs, 0);
    EXPECT_EQ(d.paramsUsed, 14);

    EXPECT_STREQ(m.Record(P::kMode).DisplayTextForValue(2), "Ring");
    EXPECT_EQ(m.Record(P::kFormant).GetShape(), 0.5);
    EXPECT_EQ(m.Record(P::kFormant).GetStep(), 0.001);
    EXPECT_EQ(m.Record(P::kRatio).GetDefault(), 1.0);
    EXPECT_EQ(m.Record(P::kRatio).GetMax(), 50.0);
    EXPECT_EQ(m.Record(P::kRatio).GetShape(), 2.0);
    EXPECT_EQ(m.Record(P::kFormantModBDepth).GetMin(), -1.0);

    // The formant knob in Hz: floor(15873 x + 0.5) as a pitch index.
    char text[IParameter::kDisplayBufferLength];
    const struct {
        double x;
        const char* hz;
    } knob[] = {{0.0, "8"}, {8832.0 / 15873.0, "440"}, {15360.0 / 15873.0, "8372"}};
    for (const auto& k : knob) {
        m.Record(P::kFormant).ParamDisplayText(k.x, false, text, true);
        EXPECT_STREQ(text, k.hz) << k.x;
    }
    m.Record(P::kFine).ParamDisplayText(-64.0, false, text, true);
    EXPECT_STREQ(text, "-50");
}

// "Partial": harmonic n = floor(ratio) with weight 1 - e and n + 1 with e, the
// ratio's fraction; between 0.5 and 1 the fundamental alone at 2 r - 1.
TEST(OscFormant, PartialWeights)
{
    struct Case {
        double ratio;
        double modA; // at depth A = 1: the ratio times 50^modA
        std::vector<Harmonic> expected;
    };
    const Case cases[] = {
        {1.0, 0.0, {{1, 1.0}, {2, 0.0}}},
        {2.25, 0.0, {{1, 0.0}, {2, 0.75}, {3, 0.25}, {4, 0.0}}},
        {1.5, 0.0, {{1, 0.5}, {2, 0.5}, {3, 0.0}}},
        {3.9, 0.0, {{3, 0.1}, {4, 0.9}, {5, 0.0}}},
        {1.0, std::log(0.75) / kLn50, {{1, 0.5}, {2, 0.0}}},
        {1.0, std::log(0.4) / kLn50, {{1, 0.4}, {2, 0.0}}},
        {2.0, std::log(1.75) / kLn50, {{3, 0.5}, {4, 0.5}}},
    };
    const int pitch = 57 * 128;
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeOscFormant, kRate);
        m.SetPitch(pitch);
        m.SetParam(P::kMode, OscFormant::kPartial);
        m.SetParam(P::kRatio, c.ratio);
        m.SetParam(P::kFormantModADepth, 1.0);
        m.Connect(P::kFormantModA) = c.modA;
        SCOPED_TRACE(::testing::Message() << "ratio " << c.ratio << " x 50^" << c.modA);
        ExpectComponents(m, pitch, c.expected);
    }
}

// "Fixed": the formant's increment over the fundamental's is the ratio, with
// the same weights; modulation moves the formant by 7681 x depth pitch steps.
TEST(OscFormant, FixedFormantAgainstTheFundamental)
{
    struct Case {
        int formantOffset; // semitones from the fundamental, through the knob
        double depthB, modB;
    };
    const Case cases[] = {{12, 0, 0}, {7, 0, 0}, {19, 0, 0}, {-5, 0, 0}, {0, 0.5, 0.5}};
    const int pitch = 57 * 128;
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeOscFormant, kRate);
        m.SetPitch(pitch);
        const int formant = pitch + c.formantOffset * 128;
        m.SetParam(P::kFormant, FormantValue(formant));
        m.SetParam(P::kFormantModBDepth, c.depthB);
        m.Connect(P::kFormantModB) = c.modB;
        const int target = static_cast<int>(std::trunc(formant + 7681.0 * c.depthB * c.modB));
        const double r = static_cast<double>(Increment(target, kRate)) / Increment(pitch, kRate);
        const double n = std::floor(r);
        std::vector<Harmonic> expected;
        if (r < 1.0)
            expected = {{1, 2.0 * r - 1.0}, {2, 0.0}};
        else
            expected = {{n, 1.0 - (r - n)}, {n + 1, r - n}, {n + 2, 0.0}};
        SCOPED_TRACE(::testing::Message() << "formant pitch " << target << ", ratio " << r);
        ExpectComponents(m, pitch, expected);
    }
}

// The envelope D[W x damping] on a table grid of 4096 cells: the module holds
// each cell's value over the cell, so the fundamental's amplitude is the
// cell-wise integral against the fundamental.
double DampedFundamental(double damping)
{
    constexpr int N = 4096;
    double a = 0.0, b = 0.0;
    for (int k = 0; k < N; ++k) {
        const double s = std::sin(std::numbers::pi * k / N);
        const double env = std::exp(-10.0 * std::floor(4095.0 * s * s * damping) / N);
        const double y = std::sin(kTwoPi * k / N) * env;
        a += y * (std::cos(kTwoPi * k / N) - std::cos(kTwoPi * (k + 1) / N)) / std::numbers::pi;
        b += y * (std::sin(kTwoPi * (k + 1) / N) - std::sin(kTwoPi * k / N)) / std::numbers::pi;
    }
    return std::hypot(a, b);
}

TEST(OscFormant, DampingShapesEachCycle)
{
    const int pitch = 57 * 128;
    for (double damping : {0.0, 0.1, 0.4, 1.0}) {
        ModuleTestHost m(kTypeOscFormant, kRate);
        m.SetPitch(pitch);
        m.SetParam(P::kMode, OscFormant::kPartial);
        m.SetParam(P::kDamping, damping);
        SCOPED_TRACE(::testing::Message() << "damping " << damping);
        ExpectComponents(m, pitch, {{1, DampedFundamental(damping)}}, 0.001);
    }
    EXPECT_LT(DampedFundamental(1.0), 0.5); // the check above would see a missing envelope
}

// "Ring": a free sine at ratio x fundamental under the envelope.
TEST(OscFormant, RingIsAFreeSine)
{
    const int pitch = 57 * 128;
    for (double ratio : {1.0, 3.3, 7.25}) {
        ModuleTestHost m(kTypeOscFormant, kRate);
        m.SetPitch(pitch);
        m.SetParam(P::kMode, OscFormant::kRing);
        m.SetParam(P::kRatio, ratio);
        m.Run(960);
        const std::vector<double> y = m.Run(48000);
        const double di = std::trunc(Increment(pitch, kRate) * ratio);
        EXPECT_NEAR(tv::test::DftMagnitude(y, kRate, Played(di, kRate)), 1.0, 0.003) << ratio;
    }
}

// Components above FinePitch 17280 (19912.127 Hz) are silent: in "Partial"
// and "Fixed" harmonic n + 1 alone, then also harmonic n; in "Ring" the sine.
// The limit is the top increment of the instance's current rate, for voice
// and master instances alike and after a rate change (upwards here: the test
// host keeps the block length of the first rate).
TEST(OscFormant, SilentAboveTheTopPitch)
{
    const int pitch = 84 * 128; // 1046.5 Hz: harmonic 19 is below the top, 20 above
    struct Rates {
        double created, now;
    };
    const Rates rates[] = {{48000.0, 48000.0}, {44100.0, 96000.0}, {32000.0, 192000.0}, {48000.0, 96000.0}};
    for (const Rates& r : rates) {
        for (bool master : {false, true}) {
            SCOPED_TRACE(::testing::Message() << r.created << " -> " << r.now << (master ? " master" : " voice"));
            const auto make = [&](int mode, double ratio) {
                auto m = std::make_unique<ModuleTestHost>(kTypeOscFormant, r.created, master);
                m->SetPitch(pitch);
                m->SetParam(P::kMode, mode);
                m->SetParam(P::kRatio, ratio);
                if (r.now != r.created)
                    m->Get().SetSampleRate(r.now);
                return m;
            };
            // Harmonic 19 alone at full level (20 is above the top).
            auto partial = make(OscFormant::kPartial, 19.5);
            partial->Run(20000);
            const std::vector<double> y = partial->Run(static_cast<long>(r.now));
            const double f0 = Played(Increment(pitch, r.now), r.now);
            if (20 * f0 < r.now / 2) {
                EXPECT_NEAR(tv::test::DftMagnitude(y, r.now, 20 * f0), 0.0, 0.003);
            }
            EXPECT_NEAR(tv::test::DftMagnitude(y, r.now, 19 * f0), 1.0, 0.003);
            // Just below: both harmonics at their weights.
            auto below = make(OscFormant::kPartial, 18.5);
            below->Run(20000);
            const std::vector<double> z = below->Run(static_cast<long>(r.now));
            EXPECT_NEAR(tv::test::DftMagnitude(z, r.now, 18 * f0), 0.5, 0.003);
            EXPECT_NEAR(tv::test::DftMagnitude(z, r.now, 19 * f0), 0.5, 0.003);

            for (const auto& [mode, ratio] : {std::pair{OscFormant::kPartial, 20.5}, std::pair{OscFormant::kRing, 19.5},
                                              std::pair{OscFormant::kPartial, 50.0}}) {
                auto m = make(mode, ratio);
                m->Run(20000);
                for (double v : m->Run(4000))
                    ASSERT_EQ(v, 0.0) << "mode " << mode << " ratio " << ratio;
            }
        }
    }

    // "Fixed": a fundamental above half the top leaves the formant's upper
    // harmonic silent and plays the fundamental at full level.
    const int high = 15808; // 10248 Hz
    ModuleTestHost m(kTypeOscFormant, kRate);
    m.SetPitch(high);
    m.SetParam(P::kFormant, FormantValue(15872));
    ExpectComponents(m, high, {{1, 1.0}});
}

TEST(OscFormant, PanelShowsTheKnobOfTheMode)
{
    ModuleTestHost m(kTypeOscFormant);
    tv::test::RecordingDisplay& panel = m.ShowPanel(2);
    const struct {
        int mode;
        bool formantHidden, ratioHidden;
    } cases[] = {
        {OscFormant::kPartial, true, false}, {OscFormant::kFixed, false, true}, {OscFormant::kRing, true, false}};
    for (const auto& c : cases) {
        m.SetParam(P::kMode, c.mode);
        m.Get().UpdateDisplay();
        EXPECT_EQ(panel.hidden[OscFormant::kFormantKnob], c.formantHidden) << c.mode;
        EXPECT_EQ(panel.hidden[OscFormant::kRatioKnob], c.ratioHidden) << c.mode;
    }
    // Any other panel is left alone.
    tv::test::RecordingDisplay& other = m.ShowPanel(3);
    m.SetParam(P::kMode, OscFormant::kPartial);
    m.Get().UpdateDisplay();
    EXPECT_EQ(other.hidden, (std::vector<bool>{false, false, false}));
}

// Non-finite or huge modulation of pitch and formant keeps the output finite
// and leaves nothing behind: once the inputs are 0 again the sound is that of
// an instance that never saw them.
TEST(OscFormant, NonFiniteModulationLeavesNothingBehind)
{
    const double inf = std::numeric_limits<double>::infinity();
    const int pitch = 57 * 128;
    const auto make = [&](int mode, std::vector<double*>& mods) {
        auto m = std::make_unique<ModuleTestHost>(kTypeOscFormant, kRate);
        m->SetPitch(pitch);
        m->SetParam(P::kMode, mode);
        m->SetParam(P::kRatio, 2.25);
        m->SetParam(P::kFormant, FormantValue(pitch + 12 * 128 + 40));
        m->SetParam(P::kDamping, 0.2);
        for (int i : {P::kFormantModADepth, P::kFormantModBDepth})
            m->SetParam(i, 1.0);
        for (int i : {P::kPitchMod1Depth, P::kPitchMod2Depth})
            m->SetParam(i, 100.0);
        for (int i : {P::kFormantModA, P::kFormantModB, P::kPitchMod1, P::kPitchMod2})
            mods.push_back(&m->Connect(i));
        return m;
    };
    const double f0 = Played(Increment(pitch, kRate), kRate);
    for (int mode : {OscFormant::kFixed, OscFormant::kPartial, OscFormant::kRing}) {
        std::vector<double*> unused;
        auto reference = make(mode, unused);
        reference->Run(960);
        const std::vector<double> expected = reference->Run(48000);
        for (double bad : {std::nan(""), inf, -inf, 1e300, -1e300}) {
            std::vector<double*> mods;
            auto m = make(mode, mods);
            for (double* x : mods)
                *x = bad;
            for (double v : m->Run(2000))
                ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 2.0) << mode << " " << bad;
            for (double* x : mods)
                *x = 0.0;
            m->Run(960);
            const std::vector<double> y = m->Run(48000);
            for (double h : {1.0, 2.0, 3.0, 4.0, 2.25})
                EXPECT_NEAR(tv::test::DftMagnitude(y, kRate, h * f0), tv::test::DftMagnitude(expected, kRate, h * f0),
                            1e-3)
                    << "mode " << mode << " after " << bad << ", at " << h << " x f0";
        }
    }
}

} // namespace
