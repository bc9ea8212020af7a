// Filter Bank (type 50): the response against the band-pass formulas with
// the band levels as weights (single and double), bands without a level
// input left out, the inputs (left only, right only, both), the pitch shift,
// and bands past half the rate.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/FilterTestTools.h"
#include "modules/ModuleRig.h"
#include "modules/ModuleTestHost.h"
#include "modules/filters/FilterBank.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/FilterBankFace.h"

using tv::test::MeasureGain;
using tv::test::ModuleTestHost;
using tv::test::ResonatorResponse;
using P = FilterBank::Param;

namespace {

constexpr double kRate = 48000.0;

int DefaultIndex(int k)
{
    return static_cast<int>(std::floor((50.0 + 7.0 * k) / 128.0 * 17280.0));
}

// Connects band k's level input; returns its feed.
double& LevelInput(ModuleTestHost& m, int k)
{
    return m.Connect(k - kParamsPerSlot);
}

// Steady-state gain after a second: bands shifted down to about 10 Hz ring
// for some 60 ms.
double Gain(ModuleTestHost& m, double& in, double hz, int output = 0)
{
    return MeasureGain(m, in, hz, output, 1.0, static_cast<long>(m.SampleRate()), 12000);
}

} // namespace

// Single: 0.316 sum g_k H_k; double: 0.632 sum g_k H_k^2, over the bands with
// a level input (here every other band, with levels of its own).
TEST(FilterBank, ResponseIsTheWeightedSumOfTheConnectedBands)
{
    for (bool twoStages : {false, true}) {
        ModuleTestHost m(kTypeFilterBank, kRate);
        double& in = m.Connect(P::kInputLeft);
        m.SetParam(P::kLevel, 0.8);
        m.SetParam(P::kDouble, twoStages ? 1.0 : 0.0);
        double g[10] = {};
        for (int k = 0; k < 10; k += 2) {
            g[k] = 0.2 + 0.15 * k;
            LevelInput(m, k) = g[k];
        }
        for (int k = 0; k < 10; ++k) {
            for (double hz : {PitchToFrequency(DefaultIndex(k)), PitchToFrequency(DefaultIndex(k) + 300)}) {
                std::complex<double> h = 0.0;
                for (int j = 0; j < 10; ++j) {
                    const std::complex<double> band = ResonatorResponse(DefaultIndex(j), hz, kRate);
                    h += g[j] * (twoStages ? 0.632 * band * band : 0.316 * band);
                }
                const double expected = 0.8 * std::abs(h);
                EXPECT_NEAR(Gain(m, in, hz, 0), expected, 1e-6 + 1e-6 * expected)
                    << "double " << twoStages << " at " << hz << " Hz";
                EXPECT_EQ(m.Output(kSignalAudio, 0), m.Output(kSignalAudio, 1)) << "mono: right = left";
            }
        }
    }
}

// In the engine the level inputs are the slot's extra parameters, chosen
// among the control sources: "All On" sets each to the constant "On" (the
// first control source), "All Off" back to "off".
TEST(FilterBank, LevelInputsAreExtraParametersInTheEngine)
{
    tv::test::ModuleRig rig(kTypeFilterBank, kRate);
    double& in = rig.Connect(P::kInputLeft);
    const double hz = 1000.0;
    std::complex<double> h = 0.0;
    for (int j = 0; j < 10; ++j) {
        h += ResonatorResponse(DefaultIndex(j), hz, kRate);
        rig.SetExtraParam(j, 1.0);
    }
    EXPECT_NEAR(MeasureGain(rig, in, hz), 0.316 * std::abs(h), 1e-6);
    for (int j = 0; j < 10; ++j)
        rig.SetExtraParam(j, 0.0);
    EXPECT_EQ(MeasureGain(rig, in, hz), 0.0);
    rig.Select(FilterBankFace::kLevelD - kParamsPerSlot, "On"); // as a port value
    EXPECT_NEAR(MeasureGain(rig, in, hz), 0.316 * std::abs(ResonatorResponse(DefaultIndex(3), hz, kRate)), 1e-6);
}

// "All On" (every level 1): 0.316 times the sum of the ten band-passed
// signals; no level input at all: silence.
TEST(FilterBank, AllOnAndAllOff)
{
    ModuleTestHost m(kTypeFilterBank, kRate);
    double& in = m.Connect(P::kInputLeft);
    const double hz = 1000.0;
    EXPECT_EQ(Gain(m, in, hz), 0.0);
    for (int k = 0; k < 10; ++k)
        LevelInput(m, k) = 1.0;
    std::complex<double> h = 0.0;
    for (int j = 0; j < 10; ++j)
        h += ResonatorResponse(DefaultIndex(j), hz, kRate);
    EXPECT_NEAR(Gain(m, in, hz), 0.316 * std::abs(h), 1e-6);
}

TEST(FilterBank, InputsDecideMonoStereoOrSilence)
{
    // Only the right input: silent on both outputs.
    {
        ModuleTestHost m(kTypeFilterBank, kRate);
        double& right = m.Connect(P::kInputRight);
        LevelInput(m, 5) = 1.0;
        for (double y : m.Run(4000, kSignalAudio, 0, [&](long n) { right = std::sin(0.1 * n); })) {
            ASSERT_EQ(y, 0.0);
            ASSERT_EQ(m.Output(kSignalAudio, 1), 0.0);
        }
    }
    // Both inputs: the right channel runs its own bands, like a bank fed the
    // right signal on its left input.
    ModuleTestHost stereo(kTypeFilterBank, kRate);
    ModuleTestHost reference(kTypeFilterBank, kRate);
    double& sl = stereo.Connect(P::kInputLeft);
    double& sr = stereo.Connect(P::kInputRight);
    double& rl = reference.Connect(P::kInputLeft);
    for (ModuleTestHost* m : {&stereo, &reference}) {
        m->SetParam(P::kDouble, 1.0);
        m->SetParam(P::kShift, -300.0);
        for (int k = 0; k < 10; ++k)
            LevelInput(*m, k) = 0.1 * (k + 1);
    }
    for (int n = 0; n < 8000; ++n) {
        sl = std::sin(0.05 * n);
        sr = rl = std::cos(0.013 * n) + 0.5 * std::sin(0.21 * n);
        stereo.Step();
        reference.Step();
        ASSERT_EQ(stereo.Output(kSignalAudio, 1), reference.Output(kSignalAudio, 0)) << n;
    }
}

// The shift moves all ten bands by floor(shift) pitch units, up to four
// octaves either way.
TEST(FilterBank, ShiftMovesEveryBand)
{
    for (double shift : {1536.7, -768.2, 6144.5, -6144.5}) {
        ModuleTestHost m(kTypeFilterBank, kRate);
        double& in = m.Connect(P::kInputLeft);
        m.SetParam(P::kShift, shift);
        for (int k = 0; k < 10; ++k)
            LevelInput(m, k) = 1.0;
        const int moved = static_cast<int>(std::floor(shift));
        for (int k : {0, 4, 9}) {
            const double hz = PitchToFrequency(DefaultIndex(k) + moved);
            if (hz > 0.45 * kRate)
                continue;
            std::complex<double> h = 0.0;
            for (int j = 0; j < 10; ++j)
                h += ResonatorResponse(DefaultIndex(j) + moved, hz, kRate);
            EXPECT_NEAR(Gain(m, in, hz), 0.316 * std::abs(h), 1e-6) << "shift " << shift << " band " << k;
        }
    }
}

// Bands at or past half the rate (shifted up at 32 kHz) stay finite and
// bounded.
TEST(FilterBank, BandsPastHalfTheRateStayBounded)
{
    ModuleTestHost m(kTypeFilterBank, 32000.0);
    double& left = m.Connect(P::kInputLeft);
    double& right = m.Connect(P::kInputRight);
    m.SetParam(P::kLevel, 2.0);
    m.SetParam(P::kDouble, 1.0);
    m.SetParam(P::kShift, 6144.5);
    for (int k = 0; k < 10; ++k)
        LevelInput(m, k) = 1.0;
    std::uint32_t state = 1;
    double peak = 0.0;
    for (int n = 0; n < 64000; ++n) {
        state = state * 1664525u + 1013904223u;
        left = right = static_cast<double>(state) / 2147483648.0 - 1.0;
        m.Step();
        peak = std::max({peak, std::fabs(m.Output(kSignalAudio, 0)), std::fabs(m.Output(kSignalAudio, 1))});
    }
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_LT(peak, 50.0);
}
