// Resonators (types 30 and 43): each band's output and the mix against the
// band-pass formulas, pitch modulation moving all three bands, pitch changes
// heard from the next sounding tick, the bands after a sample-rate change,
// the ringing cleared when a voice stops, bands past half the rate, and the
// stereo channels.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/FilterTestTools.h"
#include "modules/ModuleTestHost.h"
#include "modules/filters/Resonators.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ExpectStereoRunsTheMonoForm;
using tv::test::MeasureGain;
using tv::test::ModuleTestHost;
using tv::test::ResonatorResponse;
using P = Resonators::Param;

namespace {

constexpr double kRate = 48000.0;

double PitchValue(int index)
{
    return (index + 0.5) / 17280.0;
}

int IndexOf(double value)
{
    return static_cast<int>(std::floor(value * 17280.0));
}

// The three default pitches, as pitch indices.
const int kDefaultIndex[3] = {IndexOf(0.3), IndexOf(0.5), IndexOf(0.7)};

// Steady-state gain to output `out`: the lowest band (about 85 Hz, Q = 2)
// needs some 12000 samples for its transient to fall below 1e-9.
double Gain(ModuleTestHost& m, double& in, double hz, int out = 0)
{
    return MeasureGain(m, in, hz, out, 1.0, 12000, 12000);
}

} // namespace

// The band outputs are the full band-pass outputs whatever the mix; the mixed
// output is (1 - mix) x + 0.3 mix (A + B + C).
TEST(Resonators, BandsAndMixFollowTheBandPassFormulas)
{
    ModuleTestHost m(kTypeResonators, kRate);
    double& in1 = m.Connect(P::kInput1);
    double& in2 = m.Connect(P::kInput2);
    m.SetParam(P::kLevel1, 0.8);
    m.SetParam(P::kLevel2, 0.4);
    in2 = 0.0;
    for (double mix : {0.0, 0.5, 1.0}) {
        m.SetParam(P::kMix, mix);
        for (int band = 0; band < 3; ++band) {
            const double fc = PitchToFrequency(kDefaultIndex[band]);
            for (double hz : {fc, fc * 0.7, 1234.5}) {
                SCOPED_TRACE(::testing::Message() << "mix " << mix << " band " << band << " at " << hz << " Hz");
                std::complex<double> wet = 0.0;
                for (int k = 0; k < 3; ++k)
                    wet += ResonatorResponse(kDefaultIndex[k], hz, kRate);
                const double bandGain = std::abs(ResonatorResponse(kDefaultIndex[band], hz, kRate));
                EXPECT_NEAR(Gain(m, in1, hz, Resonators::kOutA + band) / 0.8, bandGain, 1e-6);
                EXPECT_NEAR(Gain(m, in1, hz, Resonators::kMixedOut) / 0.8, std::abs((1.0 - mix) + 0.3 * mix * wet),
                            1e-6);
            }
        }
        // The second input adds to the first.
        in1 = 0.0;
        EXPECT_NEAR(Gain(m, in2, PitchToFrequency(kDefaultIndex[1]), Resonators::kOutB), 2.0 * 0.4, 1e-6);
        in2 = 0.0;
    }
}

// Pitch modulation moves all three bands by floor(depth x value) pitch units.
TEST(Resonators, ModulationMovesAllBandsByWholeUnits)
{
    struct Case {
        double depth1, mod1, depth2, mod2;
        int shift;
    };
    const Case cases[] = {
        {1536.0, 0.5, 0.0, 0.0, 768},
        {1000.0, 0.9999, 0.0, 0.0, 999},
        {-1536.0, 1.0, 100.0, 0.25, -1511},
        {-1000.0, 0.0005, 0.0, 0.0, -1},
    };
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeResonators, kRate);
        double& in = m.Connect(P::kInput1);
        m.SetParam(P::kLevel1, 1.0);
        m.SetParam(P::kPitchDepth1, c.depth1);
        m.Connect(P::kPitchMod1) = c.mod1;
        m.SetParam(P::kPitchDepth2, c.depth2);
        m.Connect(P::kPitchMod2) = c.mod2;
        for (int band = 0; band < 3; ++band) {
            const int index = kDefaultIndex[band] + c.shift;
            // A tone at the moved centre meets the band's peak of 2; the
            // neighbouring index would be off by about 1e-6.
            EXPECT_NEAR(Gain(m, in, PitchToFrequency(index), Resonators::kOutA + band), 2.0, 1e-7)
                << "shift " << c.shift << " band " << band;
        }
    }
}

// A pitch set in the middle of a block is heard from the next sounding tick:
// the same as setting it just before that tick.
TEST(Resonators, PitchChangeWaitsForTheNextTick)
{
    for (int type : {kTypeResonators, kTypeStereoResonators}) {
        ModuleTestHost early(type, kRate);
        ModuleTestHost late(type, kRate);
        double& a = early.Connect(P::kInput1);
        double& b = late.Connect(P::kInput1);
        for (int n = 0; n < 480; ++n) {
            if (n == 100)
                early.SetParam(P::kPitchB, 0.6);
            if (n == 144) // block start: the tick comes with the next step
                late.SetParam(P::kPitchB, 0.6);
            a = b = std::sin(0.07 * n);
            early.Step();
            late.Step();
            ASSERT_EQ(early.Output(kSignalAudio, 0), late.Output(kSignalAudio, 0)) << type << " sample " << n;
        }
    }
}

// After a sample-rate change the bands sit at pitch index 0 until their
// pitches are set again.
TEST(Resonators, AfterARateChangeTheBandsSitAtIndexZero)
{
    ModuleTestHost m(kTypeResonators, kRate);
    double& in = m.Connect(P::kInput1);
    m.SetParam(P::kLevel1, 1.0);
    m.Get().SetSampleRate(kRate);
    const double lowest = PitchToFrequency(0);
    EXPECT_NEAR(MeasureGain(m, in, lowest, Resonators::kOutA, 1.0, 60000, 60000), 2.0, 1e-4);
    const double old = PitchToFrequency(kDefaultIndex[0]);
    EXPECT_NEAR(MeasureGain(m, in, old, Resonators::kOutA, 1.0, 60000, 12000),
                std::abs(ResonatorResponse(0, old, kRate)), 1e-6);
    m.SetParam(P::kPitchA, PitchValue(kDefaultIndex[0]));
    EXPECT_NEAR(Gain(m, in, PitchToFrequency(kDefaultIndex[0]), Resonators::kOutA), 2.0, 1e-7);
}

// When the voice stops sounding the bands stop ringing (once, at the first
// silent tick); their tuning stays for the next note.
TEST(Resonators, SilentVoiceStopsTheRinging)
{
    for (int type : {kTypeResonators, kTypeStereoResonators}) {
        ModuleTestHost m(type, kRate);
        double& in1 = m.Connect(P::kInput1);
        double& in2 = m.Connect(P::kInput2);
        m.SetParam(P::kMix, 1.0);
        in1 = in2 = 1.0;
        m.Step();
        in1 = in2 = 0.0;
        m.Run(m.BlockLength() * 3 - 1);
        ASSERT_GT(std::fabs(m.Output(kSignalAudio, 0)) + std::fabs(m.Output(kSignalAudio, 1)), 1e-5) << type;
        m.SetSounding(false);
        m.Run(m.BlockLength());
        m.SetSounding(true);
        // The first sample publishes what was pending when the voice stopped.
        const std::vector<double> after = m.Run(m.BlockLength() * 4);
        double peak = 0.0;
        for (std::size_t n = 1; n < after.size(); ++n)
            peak = std::max(peak, std::fabs(after[n]));
        EXPECT_LT(peak, 1e-9) << type;
        EXPECT_NEAR(Gain(m, in1, PitchToFrequency(kDefaultIndex[2])),
                    std::abs(0.3 * 0.5 *
                             (ResonatorResponse(kDefaultIndex[0], PitchToFrequency(kDefaultIndex[2]), kRate) +
                              ResonatorResponse(kDefaultIndex[1], PitchToFrequency(kDefaultIndex[2]), kRate) +
                              ResonatorResponse(kDefaultIndex[2], PitchToFrequency(kDefaultIndex[2]), kRate))),
                    1e-6)
            << type;
    }
}

// Bands at or past half the rate (top pitches at 32 kHz) stay finite and
// bounded.
TEST(Resonators, BandsPastHalfTheRateStayBounded)
{
    for (int type : {kTypeResonators, kTypeStereoResonators}) {
        ModuleTestHost m(type, 32000.0);
        double& in1 = m.Connect(P::kInput1);
        double& in2 = m.Connect(P::kInput2);
        m.SetParam(P::kMix, 1.0);
        m.SetParam(P::kPitchA, 1.0);
        m.SetParam(P::kPitchB, 0.98);
        m.SetParam(P::kPitchDepth1, 12289.0);
        m.Connect(P::kPitchMod1) = 1.0;
        std::uint32_t state = 1;
        double peak = 0.0;
        for (int n = 0; n < 64000; ++n) {
            state = state * 1664525u + 1013904223u;
            in1 = in2 = static_cast<double>(state) / 2147483648.0 - 1.0;
            m.Step();
            for (int o = 0; o < m.Descriptor().audioOutputs; ++o)
                peak = std::max(peak, std::fabs(m.Output(kSignalAudio, o)));
        }
        EXPECT_TRUE(std::isfinite(peak)) << type;
        EXPECT_LT(peak, 10.0) << type;
    }
}

// Each stereo channel is the mono form's mixed output for its own input.
TEST(Resonators, StereoChannelsRunTheMonoBands)
{
    ModuleTestHost stereo(kTypeStereoResonators, kRate);
    ModuleTestHost left(kTypeResonators, kRate);
    ModuleTestHost right(kTypeResonators, kRate);
    ExpectStereoRunsTheMonoForm(
        stereo, left, right, {P::kLevel1, P::kInput1, P::kLevel2, P::kInput2},
        [](ModuleTestHost& m) {
            m.SetParam(P::kMix, 0.7);
            m.SetParam(P::kPitchA, 0.42);
            m.SetParam(P::kPitchC, 0.81);
            m.SetParam(P::kPitchDepth1, 800.0);
        },
        8000, P::kPitchMod1, 0.002);
}
