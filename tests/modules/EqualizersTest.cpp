// Equalizer and Parametric EQ (types 39 and 44): each band's gain at its
// centre, the whole chain against the product of the peaking-band formulas
// (mono and stereo, bands past half the rate included), identity at 0 dB, no
// input, and the parametric bands at their set and start frequencies.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "modules/FilterTestTools.h"
#include "modules/ModuleTestHost.h"
#include "modules/filters/EQ10.h"
#include "modules/filters/ParaEQ5.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/EQ10Face.h"

using tv::test::MeasureGain;
using tv::test::ModuleTestHost;
using tv::test::PeakingResponse;
using tv::test::ToDecibels;

namespace {

const double kBandHz[10] = {30, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// Steady-state gain after a second: a boosted band at 16 Hz rings for some
// 100 ms.
double Gain(ModuleTestHost& m, double& in, double hz, int output = 0)
{
    return MeasureGain(m, in, hz, output, 1.0, static_cast<long>(m.SampleRate()), 12000);
}

} // namespace

// Each gain knob alone at +-18 dB: exactly that gain at its band's centre
// (the other bands at 0 dB pass everything); the first knob is the 16 kHz
// band, the last the 30 Hz band.
TEST(EQ10, EachBandReachesItsGainAtItsCentre)
{
    ModuleTestHost m(kTypeEQ10, 48000.0);
    double& in = m.Connect(EQ10::kInput1);
    for (int index = EQ10::kGain16000; index <= static_cast<int>(EQ10::kGain30); ++index) {
        const double hz = kBandHz[EQ10::kGain30 - index];
        for (double dB : {18.0, -18.0}) {
            m.SetParam(index, dB);
            EXPECT_NEAR(ToDecibels(Gain(m, in, hz)), dB, 1e-4) << "knob " << index << " at " << hz << " Hz";
        }
        m.SetParam(index, 0.0);
    }
}

// All ten bands at once, mono and stereo, at 48 kHz and at 32 kHz (where the
// 16 kHz band sits at half the rate and is kept just below it): the measured
// chain follows the product of the band formulas.
TEST(EQ10, ChainFollowsTheBandFormulas)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> gain(-18.0, 18.0);
    for (double rate : {48000.0, 32000.0}) {
        for (bool stereo : {false, true}) {
            ModuleTestHost m(kTypeEQ10, rate);
            double& in1 = m.Connect(EQ10::kInput1);
            double& in2 = m.Connect(EQ10::kInput2);
            m.SetParam(EQ10::kChannelMode, stereo ? 1.0 : 0.0);
            m.SetParam(EQ10::kLevel1, 0.5);
            m.SetParam(EQ10::kLevel2, 1.5);
            double dB[10];
            for (int k = 0; k < 10; ++k) {
                dB[k] = k == 9 ? 18.0 : gain(rng);
                m.SetParam(EQ10::kGain30 - k, dB[k]);
            }
            for (double hz : {20.0, 45.0, 90.0, 300.0, 700.0, 1000.0, 3000.0, 5000.0, 11000.0, 15000.0}) {
                std::complex<double> h = 1.0;
                for (int k = 0; k < 10; ++k)
                    h *= PeakingResponse(kBandHz[k], dB[k], hz, rate);
                SCOPED_TRACE(::testing::Message() << rate << " Hz rate, stereo " << stereo << ", at " << hz << " Hz");
                if (stereo) {
                    in2 = 0.0;
                    EXPECT_NEAR(ToDecibels(Gain(m, in1, hz, 0) / 0.5), ToDecibels(std::abs(h)), 1e-4);
                    EXPECT_NEAR(ToDecibels(Gain(m, in2, hz, 1) / 1.5), ToDecibels(std::abs(h)), 1e-4);
                } else {
                    // Both outputs carry the filtered sum.
                    EXPECT_NEAR(ToDecibels(Gain(m, in2, hz, 1) / 1.5), ToDecibels(std::abs(h)), 1e-4);
                    EXPECT_EQ(m.Output(kSignalAudio, 0), m.Output(kSignalAudio, 1));
                }
                in1 = in2 = 0.0;
            }
        }
    }
}

TEST(EQ10, FlatBandsPassTheInputAndNoInputGivesSilence)
{
    for (int type : {kTypeEQ10, kTypeParaEQ5}) {
        ModuleTestHost m(type, 44100.0);
        // No input connected: both outputs exactly 0.
        for (int i = 0; i < 2; ++i)
            m.SetParam(5 + 2 * i + 1, 12.0);
        m.Run(100);
        EXPECT_EQ(m.Output(kSignalAudio, 0), 0.0) << type;
        EXPECT_EQ(m.Output(kSignalAudio, 1), 0.0) << type;
        for (int i = 0; i < 2; ++i)
            m.SetParam(5 + 2 * i + 1, 0.0);
        // Only the second input: the flat chain passes level 2 x input 2.
        double& in2 = m.Connect(EQ10::kInput2);
        m.SetParam(EQ10::kLevel2, 0.7);
        std::uint32_t state = 1;
        for (int n = 0; n < 4000; ++n) {
            state = state * 1664525u + 1013904223u;
            const double x = static_cast<double>(state) / 2147483648.0 - 1.0;
            in2 = x;
            m.Step();
            m.Step(); // the published value is one sample late
            ASSERT_NEAR(m.Output(kSignalAudio, 0), 0.7 * x, 1e-10) << type;
            ASSERT_NEAR(m.Output(kSignalAudio, 1), 0.7 * x, 1e-10) << type;
        }
    }
}

// Each parametric band reaches its gain at the frequency it was set to, at
// once, with the stored sample rate; the other bands stay at their frequencies.
TEST(ParaEQ5, BandsSitAtTheirSetFrequencies)
{
    struct Case {
        int band;
        double hz;
        double dB;
    };
    const Case cases[] = {
        {0, 16.0, 18.0},  {0, 95.0, -12.0},   {1, 440.0, 6.5},    {2, 1000.5, -18.0},
        {3, 3100.0, 9.0}, {4, 12000.0, -7.0}, {4, 16000.0, 18.0},
    };
    for (double rate : {44100.0, 96000.0}) {
        ModuleTestHost m(kTypeParaEQ5, rate);
        double& in = m.Connect(ParaEQ5::kInput1);
        for (const Case& c : cases) {
            m.SetParam(ParaEQ5::kFrequency1 + 2 * c.band, c.hz);
            m.SetParam(ParaEQ5::kGain1 + 2 * c.band, c.dB);
            EXPECT_NEAR(ToDecibels(Gain(m, in, c.hz)), c.dB, 1e-4) << rate << " band " << c.band << " " << c.hz;
            m.SetParam(ParaEQ5::kGain1 + 2 * c.band, 0.0);
        }
        // All five together against the formulas, in stereo on the right.
        m.SetParam(ParaEQ5::kChannelMode, 1.0);
        double& in2 = m.Connect(ParaEQ5::kInput2);
        const double hz[5] = {80.0, 300.0, 1200.0, 5000.0, 14000.0};
        const double dB[5] = {6.0, -9.0, 12.0, -3.0, 18.0};
        for (int k = 0; k < 5; ++k) {
            m.SetParam(ParaEQ5::kFrequency1 + 2 * k, hz[k]);
            m.SetParam(ParaEQ5::kGain1 + 2 * k, dB[k]);
        }
        for (double f : {50.0, 300.0, 2000.0, 9000.0}) {
            std::complex<double> h = 1.0;
            for (int k = 0; k < 5; ++k)
                h *= PeakingResponse(hz[k], dB[k], f, rate);
            EXPECT_NEAR(ToDecibels(Gain(m, in2, f, 1)), ToDecibels(std::abs(h)), 1e-4) << rate << " at " << f;
        }
    }
}

// A sample-rate change puts the bands back at their start frequencies (60,
// 250, 1000.5, 2500, 8000 Hz) with their gains kept.
TEST(ParaEQ5, RateChangeReturnsToTheStartFrequencies)
{
    ModuleTestHost m(kTypeParaEQ5, 48000.0);
    double& in = m.Connect(ParaEQ5::kInput1);
    const double start[5] = {60.0, 250.0, 1000.5, 2500.0, 8000.0};
    for (int k = 0; k < 5; ++k) {
        m.SetParam(ParaEQ5::kFrequency1 + 2 * k, 100.0 * (k + 1));
        m.SetParam(ParaEQ5::kGain1 + 2 * k, 3.0 * (k + 1));
    }
    m.Get().SetSampleRate(48000.0);
    for (double f : {60.0, 1000.5, 7000.0}) {
        std::complex<double> h = 1.0;
        for (int k = 0; k < 5; ++k)
            h *= PeakingResponse(start[k], 3.0 * (k + 1), f, 48000.0);
        EXPECT_NEAR(ToDecibels(Gain(m, in, f)), ToDecibels(std::abs(h)), 1e-4) << f;
    }
}

// Bands at or past half the rate, all boosted, stay finite and stable: once
// the input stops, the output dies away.
TEST(ParaEQ5, BandsAtHalfTheRateStayStable)
{
    for (int type : {kTypeEQ10, kTypeParaEQ5}) {
        ModuleTestHost m(type, 32000.0);
        double& in = m.Connect(EQ10Face::kInput1);
        // The bands' gains (and frequencies, every other index of ParaEQ5's).
        for (int i = EQ10Face::kChannelMode + 1; i < static_cast<int>(EQ10Face::kParamCount); ++i)
            m.SetParam(i, type == kTypeEQ10 || i % 2 == 0 ? 18.0 : 16000.0);
        std::uint32_t state = 1;
        const std::vector<double> y = m.Run(64000, kSignalAudio, 0, [&](long n) {
            state = state * 1664525u + 1013904223u;
            in = n < 32000 ? static_cast<double>(state) / 2147483648.0 - 1.0 : 0.0;
        });
        double loud = 0.0;
        for (std::size_t n = 0; n < 32000; ++n)
            loud = std::max(loud, std::fabs(y[n]));
        EXPECT_TRUE(std::isfinite(loud)) << type;
        EXPECT_GT(loud, 1.0) << type;
        EXPECT_LT(std::fabs(y.back()), 1e-6 * loud) << type;
    }
}
