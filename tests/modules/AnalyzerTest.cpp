// Analyzer (type 49): the band levels of sines at band centres against the
// band-pass formulas (single and double), the follower's lag from its
// response setting, outputs that are never negative and change only at
// control ticks, and the band pitches laid out as the filter bank's.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "modules/FilterTestTools.h"
#include "modules/ModuleTestHost.h"
#include "modules/filters/FilterBank.h"
#include "modules/processors/Analyzer.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using tv::test::ResonatorResponse;
using P = Analyzer::Param;

namespace {

constexpr double kRate = 48000.0;

// Pitch index of band k at its default: floor((50 + 7k) / 128 x 17280).
int DefaultIndex(int k)
{
    return static_cast<int>(std::floor((50.0 + 7.0 * k) / 128.0 * 17280.0));
}

// Mean of each control output over n samples.
std::vector<double> MeanLevels(ModuleTestHost& m, double& in, double hz, double amp, long settle, long n)
{
    const double omega = 2.0 * std::numbers::pi * hz / m.SampleRate();
    std::vector<double> mean(10, 0.0);
    for (long i = 0; i < settle + n; ++i) {
        in = amp * std::sin(omega * static_cast<double>(m.SamplesRun()));
        m.Step();
        if (i >= settle)
            for (int k = 0; k < 10; ++k)
                mean[static_cast<std::size_t>(k)] += m.Output(kSignalMod, k) / static_cast<double>(n);
    }
    return mean;
}

} // namespace

// A sine of amplitude a gives band j the rectified mean 2 a |H_j| / pi
// (single) or a |H_j|^2 / pi (double: two sections, half the signal), so
// at its own centre every band reads 4 a / pi in both modes.
TEST(Analyzer, BandLevelsOfSinesAtBandCentres)
{
    for (bool twoStages : {false, true}) {
        ModuleTestHost m(kTypeAnalyzer, kRate);
        double& in = m.Connect(P::kInput);
        m.SetParam(P::kLevel, 0.5);
        m.SetParam(P::kDouble, twoStages ? 1.0 : 0.0);
        for (int k = 0; k < 10; ++k) {
            const double hz = PitchToFrequency(DefaultIndex(k));
            const std::vector<double> levels = MeanLevels(m, in, hz, 1.0, 24000, 48000);
            for (int j = 0; j < 10; ++j) {
                const double h = std::abs(ResonatorResponse(DefaultIndex(j), hz, kRate));
                const double expected = twoStages ? 0.5 * h * h / std::numbers::pi : 2.0 * 0.5 * h / std::numbers::pi;
                EXPECT_NEAR(levels[static_cast<std::size_t>(j)], expected, 0.005 * expected + 1e-4)
                    << "double " << twoStages << ", sine at band " << k << ", output " << j;
            }
            EXPECT_NEAR(levels[static_cast<std::size_t>(k)], 2.0 / std::numbers::pi, 0.005) << k;
        }
    }
}

// The follower is a one-pole with c = w / (w + 1), w = 2 pi fc / rate, fc
// from 40 Hz (response 0) down to 0.2 Hz (response 1): after n samples of a
// steady tone the level has reached 1 - (1 - c)^n of its mean. The top band
// (about 8 kHz) is used: its own rise, some 4 samples, is then negligible.
TEST(Analyzer, FollowerLagFollowsTheResponse)
{
    for (double response : {0.25, 0.5, 0.9}) {
        ModuleTestHost m(kTypeAnalyzer, kRate);
        double& in = m.Connect(P::kInput);
        m.SetParam(P::kResponse, response);
        const double fc = (1.0 - response) * 39.8 + 0.2;
        const double w = 2.0 * std::numbers::pi * fc / kRate;
        const double c = w / (w + 1.0);
        const double hz = PitchToFrequency(DefaultIndex(9));
        const double full = 4.0 / std::numbers::pi; // level 1, amplitude 1
        const long tau = static_cast<long>(std::round(1.0 / c));
        for (long n : {tau / 2, tau, 2 * tau}) {
            // Fresh state: a rate change clears the followers and the bands.
            m.Get().SetSampleRate(kRate);
            m.SetParam(P::kPitchJ, (DefaultIndex(9) + 0.5) / 17280.0);
            const long blocks = (n + m.BlockLength() - 1) / m.BlockLength();
            const long start = m.SamplesRun();
            m.Run(blocks * m.BlockLength() + 1, kSignalMod, 6,
                  [&](long i) { in = std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(start + i) / kRate); });
            // Published at the tick after the block: the level after blocks x L samples.
            const double expected = full * (1.0 - std::pow(1.0 - c, static_cast<double>(blocks * m.BlockLength())));
            EXPECT_NEAR(m.Output(kSignalMod, 9), expected, 0.03 * full)
                << "response " << response << " after " << n << " samples";
        }
    }
}

// Levels are never negative, and the outputs change only at control ticks.
TEST(Analyzer, OutputsAreRectifiedAndPublishedPerBlock)
{
    ModuleTestHost m(kTypeAnalyzer, 44100.0);
    double& in = m.Connect(P::kInput);
    m.SetParam(P::kResponse, 0.0);
    std::uint32_t state = 1;
    std::vector<double> last(10, 0.0);
    for (long n = 0; n < 44100; ++n) {
        state = state * 1664525u + 1013904223u;
        in = 4.0 * (static_cast<double>(state) / 2147483648.0 - 1.0);
        const bool tick = m.SamplesRun() % m.BlockLength() == 0;
        m.Step();
        for (int k = 0; k < 10; ++k) {
            const double e = m.Output(kSignalMod, k);
            ASSERT_GE(e, 0.0) << k;
            if (!tick) {
                ASSERT_EQ(e, last[static_cast<std::size_t>(k)]) << "output " << k << " changed mid-block";
            }
            last[static_cast<std::size_t>(k)] = e;
        }
    }
    EXPECT_GT(last[5], 0.1);
}

// The filter bank's copy of an analyzer's pitches relies on both blocks
// laying the band pitches out alike, and on the ten outputs A to J meeting
// ten control inputs on the filter bank's extra parameters 0 to 9.
TEST(Analyzer, BandPitchesAndOutputsMatchTheFilterBank)
{
    ModuleTestHost a(kTypeAnalyzer);
    ModuleTestHost f(kTypeFilterBank);
    char ta[IParameter::kDisplayTextLength], tf[IParameter::kDisplayTextLength];
    for (int k = 0; k < 10; ++k) {
        IParameter& pa = a.Record(Analyzer::kPitchA + k);
        IParameter& pf = f.Record(FilterBank::kPitchA + k);
        EXPECT_EQ(pa.GetDefault(), (50.0 + 7.0 * k) / 128.0) << k;
        EXPECT_EQ(pa.GetDefault(), pf.GetDefault()) << k;
        EXPECT_EQ(pa.GetMin(), pf.GetMin());
        EXPECT_EQ(pa.GetMax(), pf.GetMax());
        EXPECT_EQ(pa.GetShape(), pf.GetShape());
        EXPECT_EQ(pa.GetStep(), pf.GetStep());
        pa.GetDisplayCallback()(pa.GetDefault(), ta);
        pf.GetDisplayCallback()(pf.GetDefault(), tf);
        EXPECT_STREQ(ta, tf);
    }
    const ModuleDescriptor& da = a.Descriptor();
    EXPECT_EQ(da.modOutputs, 10);
    EXPECT_STREQ(da.modLetters, "ABCDEFGHIJ");
    EXPECT_STREQ(da.GetOutputNames(kSignalMod)[9], "J");
    EXPECT_EQ(da.category, kCategoryProcessors);
    const ModuleDescriptor& df = f.Descriptor();
    EXPECT_EQ(df.extraParamsUsed, 10);
    ASSERT_EQ(df.GetPortParams(kSignalMod).size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(df.PortParamIndex(df.GetPortParams(kSignalMod)[static_cast<std::size_t>(k)]),
                  ExtraParamIndex(ModuleTestHost::kSlot, k));
        EXPECT_EQ(f.Param(ExtraParamIndex(ModuleTestHost::kSlot, k))->GetType(), IParameter::kTypeEnum);
    }
}
