// Comb filter (types 27 and 42): echoes one period apart with the loop gain
// 0.5 (1 + feedback), positive and inverted, the steady DC levels with the
// feedback clip, the gate that clears the line, the delay limits under
// modulation, each sample rate's own period table, the start before the first
// control tick, bypass and stereo channels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modules/FilterTestTools.h"
#include "modules/ModuleTestHost.h"
#include "modules/filters/Comb.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ExpectBypassPassesLevelledInputs;
using tv::test::ExpectStereoRunsTheMonoForm;
using tv::test::ModuleTestHost;
using P = Comb::Param;

namespace {

constexpr tv::test::LevelledInputPorts kInputPorts = {P::kLevel1, P::kInput1, P::kLevel2, P::kInput2};
constexpr int kA440 = 8832;

// First pitch index at or above 16 Hz.
int LowestIndex()
{
    int i = 0;
    while (PitchToFrequency(i) < 16.0)
        ++i;
    return i;
}

// The comb pitch value that selects pitch index `index`.
double PitchValue(int index)
{
    const int m = LowestIndex();
    return (index - m + 0.5) / (kPitchMax - m);
}

double Period(int index, double rate)
{
    return rate / PitchToFrequency(index);
}

ModuleTestHost* MakeComb(int type, double rate, double*& in)
{
    auto* m = new ModuleTestHost(type, rate);
    in = &m->Connect(P::kInput1);
    m->SetParam(P::kLevel1, 1.0);
    return m;
}

struct Echo {
    double sum = 0.0;    // the echo's samples added up
    double centre = 0.0; // their centroid, in samples after the direct sound
};

// The k-th echo of an impulse response whose direct sound is at `t0`.
Echo EchoAt(const std::vector<double>& y, std::size_t t0, double p, int k)
{
    Echo e;
    double moment = 0.0;
    const double from = k * p - k - 1, to = k * p + k + 1;
    for (std::size_t n = t0; n < y.size(); ++n) {
        const double rel = static_cast<double>(n - t0);
        if (rel < from || rel > to)
            continue;
        e.sum += y[n];
        moment += rel * y[n];
    }
    e.centre = moment / e.sum;
    return e;
}

std::size_t FirstNonZero(const std::vector<double>& y)
{
    for (std::size_t n = 0; n < y.size(); ++n)
        if (std::fabs(y[n]) > 1e-6)
            return n;
    return y.size();
}

} // namespace

// An impulse returns every period p = rate / f, linearly interpolated between
// samples (so each echo's centroid sits exactly at k p), each echo the last
// times 0.5 (1 + feedback), inverted in "Negative".
TEST(Comb, EchoesArePeriodsApartWithTheLoopGain)
{
    struct Case {
        double rate;
        int index;
        int mode;
        double feedback;
    };
    const Case cases[] = {
        {48000.0, kA440, Comb::kPositive, 0.0}, {48000.0, kA440, Comb::kPositive, 0.5},
        {48000.0, kA440, Comb::kPositive, 1.0}, {48000.0, kA440, Comb::kNegative, 0.0},
        {48000.0, kA440, Comb::kNegative, 1.0}, {44100.0, 10000, Comb::kPositive, 0.3},
        {96000.0, 5000, Comb::kNegative, 0.7},  {44100.0, LowestIndex(), Comb::kPositive, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.rate << " Hz, index " << c.index << ", mode " << c.mode << ", feedback " << c.feedback);
        double* in = nullptr;
        std::unique_ptr<ModuleTestHost> m(MakeComb(kTypeComb, c.rate, in));
        m->SetParam(P::kMode, c.mode);
        m->SetParam(P::kPitch, PitchValue(c.index));
        m->SetParam(P::kFeedback, c.feedback);
        const double p = Period(c.index, c.rate);
        const std::vector<double> y =
            m->Run(static_cast<long>(5 * p) + 100, kSignalAudio, 0, [&](long i) { *in = i == 0 ? 1.0 : 0.0; });
        const std::size_t t0 = FirstNonZero(y);
        const double ratio = (c.mode == Comb::kPositive ? 0.5 : -0.5) * (1.0 + c.feedback);
        for (int k = 0; k <= 4; ++k) {
            const Echo e = EchoAt(y, t0, p, k);
            EXPECT_NEAR(e.sum, 0.5 * std::pow(ratio, k), 1e-9) << "echo " << k;
            EXPECT_NEAR(e.centre, k * p, 1e-6) << "echo " << k;
        }
    }
}

// The steady output for a DC input u: the line settles at x = 0.5 (u +- fb
// clamp(x, -3, 3) +- x), and the output is x / drive.
TEST(Comb, DcLevelsAndTheFeedbackClip)
{
    struct Case {
        int mode;
        double feedback;
        double drive;
        double u;
        double expected;
    };
    const Case cases[] = {
        {Comb::kPositive, 0.0, 1.0, 1.0, 1.0}, // 0.5 of the line comes back: gain 1
        {Comb::kPositive, 0.5, 1.0, 1.0, 2.0}, // x = u + 0.5 x
        {Comb::kPositive, 1.0, 1.0, 1.0, 4.0}, // loop gain 1: grows until the clip, x = u + 3
        {Comb::kPositive, 1.0, 1.0, -0.5, -3.5},
        {Comb::kPositive, 1.0, 2.0, 1.0, 5.0 / 2.0}, // the drive moves the clip
        {Comb::kNegative, 0.0, 1.0, 1.0, 1.0 / 3.0}, // x = 0.5 (u - x)
        {Comb::kNegative, 0.5, 1.0, 1.0, 1.0 / 3.5}, // x = 0.5 (u - 1.5 x)
    };
    for (const Case& c : cases) {
        double* in = nullptr;
        std::unique_ptr<ModuleTestHost> m(MakeComb(kTypeComb, 48000.0, in));
        m->SetParam(P::kMode, c.mode);
        m->SetParam(P::kPitch, PitchValue(12000)); // about 48 samples
        m->SetParam(P::kFeedback, c.feedback);
        m->SetParam(P::kDrive, c.drive);
        *in = c.u;
        m->Run(48000);
        EXPECT_NEAR(m->Output(kSignalAudio), c.expected, 1e-9)
            << "mode " << c.mode << " feedback " << c.feedback << " drive " << c.drive << " u " << c.u;
    }
}

// A rise of the clear gate (any increase over the last tick's value) empties
// the line at the next control tick; a steady or falling gate does not, and a
// NaN reads as 0, so it does not hide the next rise.
TEST(Comb, GateRiseClearsTheLine)
{
    for (int type : {kTypeComb, kTypeStereoComb}) {
        double* in = nullptr;
        std::unique_ptr<ModuleTestHost> m(MakeComb(type, 48000.0, in));
        double& in2 = m->Connect(P::kInput2);
        m->SetParam(P::kLevel2, 1.0);
        double& gate = m->Connect(P::kClear);
        m->SetParam(P::kPitch, PitchValue(kA440));
        m->SetParam(P::kFeedback, 1.0); // rings for good
        const long period = static_cast<long>(Period(kA440, 48000.0)) + 2;
        auto ringing = [&](int output) {
            double sum = 0.0;
            for (double y : m->Run(period, kSignalAudio, output))
                sum += std::fabs(y);
            return sum;
        };
        auto ping = [&] {
            *in = in2 = 1.0;
            m->Step();
            *in = in2 = 0.0;
            m->Run(10 * period);
        };
        const int outputs = type == kTypeStereoComb ? 2 : 1;
        struct Step {
            double gate;
            bool clears;
        };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const Step steps[] = {{1.0, true}, {1.0, false}, {0.0, false}, {0.5, true},
                              {2.0, true}, {2.0, false}, {nan, false}, {1.0, true}};
        for (const Step& s : steps) {
            ping();
            for (int o = 0; o < outputs; ++o)
                ASSERT_GT(ringing(o), 0.4) << "type " << type << " output " << o;
            gate = s.gate;
            m->Run(m->BlockLength()); // the next control tick
            for (int o = 0; o < outputs; ++o) {
                if (s.clears)
                    EXPECT_LT(ringing(o), 1e-9) << "type " << type << " gate " << s.gate << " output " << o;
                else
                    EXPECT_GT(ringing(o), 0.4) << "type " << type << " gate " << s.gate << " output " << o;
            }
            if (!s.clears) { // empty it for the next step
                gate = 100.0;
                m->Run(m->BlockLength());
                gate = s.gate;
                m->Run(m->BlockLength());
            }
        }
    }
}

// Modulated and key-tracked indexes: below the lowest usable pitch the
// longest delay, above the table its last entry, a NaN counts as 0.
TEST(Comb, ModulatedIndexesStayInsideTheTable)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double mod; // times depth 12289
        double keyTracking;
        int expectedIndex;
    };
    const Case cases[] = {
        {-1.0, 0.0, LowestIndex()}, {1.0, 0.0, kPitchMax},     {-inf, 0.0, LowestIndex()}, {inf, 0.0, kPitchMax},
        {nan, 0.0, LowestIndex()},  {0.0, -1.0, kA440 - 1536}, {0.0, 0.5, kA440 + 768},
    };
    for (const Case& c : cases) {
        for (int type : {kTypeComb, kTypeStereoComb}) {
            double *in = nullptr, *refIn = nullptr;
            std::unique_ptr<ModuleTestHost> m(MakeComb(type, 44100.0, in));
            std::unique_ptr<ModuleTestHost> reference(MakeComb(type, 44100.0, refIn));
            for (ModuleTestHost* h : {m.get(), reference.get()})
                h->SetParam(P::kFeedback, 0.8);
            m->SetParam(P::kPitch, PitchValue(kA440));
            m->SetParam(P::kPitchDepth1, 12289.0);
            m->Connect(P::kPitchMod1) = c.mod;
            m->SetParam(P::kKeyTracking, c.keyTracking);
            reference->SetParam(P::kPitch, PitchValue(c.expectedIndex));
            for (int n = 0; n < 6000; ++n) {
                *in = *refIn = std::sin(0.02 * n) + (n % 97 == 0 ? 1.0 : 0.0);
                m->Step();
                reference->Step();
                ASSERT_EQ(m->Output(kSignalAudio, 0), reference->Output(kSignalAudio, 0))
                    << "type " << type << " mod " << c.mod << " key " << c.keyTracking << " sample " << n;
            }
        }
    }
}

// Before the first control tick no read position is set: the weights are 0
// and the comb passes half its input, however long it runs.
TEST(Comb, BeforeTheFirstTickTheDelayIsSilent)
{
    ModuleTestHost m(kTypeComb, 32000.0);
    double& in = m.Connect(P::kInput1);
    m.SetParam(P::kLevel1, 1.0);
    m.SetParam(P::kFeedback, 1.0);
    for (int n = 0; n < 4000; ++n) {
        in = n % 7 == 0 ? 1.0 : 0.25;
        m.Get().ProcessSample();
        m.Get().ProcessSample(); // publishes the first's result
        ASSERT_NEAR(m.Output(kSignalAudio), 0.5 * in, 1e-12) << n;
    }
}

// The default pitch (0) is the lowest usable one: the delay is the longest
// the line holds, about rate / 16.
TEST(Comb, DefaultPitchIsTheLongestDelay)
{
    char text[IParameter::kDisplayTextLength];
    for (double rate : {32000.0, 44100.0, 192000.0}) {
        double* in = nullptr;
        std::unique_ptr<ModuleTestHost> m(MakeComb(kTypeComb, rate, in));
        const double p = Period(LowestIndex(), rate);
        ASSERT_LE(p, std::ceil(rate / 16.0));
        const std::vector<double> y =
            m->Run(static_cast<long>(p) + 10, kSignalAudio, 0, [&](long i) { *in = i == 0 ? 1.0 : 0.0; });
        EXPECT_NEAR(EchoAt(y, FirstNonZero(y), p, 1).centre, p, 1e-6) << rate;
        DisplayCombPitchHz(0.0, text);
        EXPECT_STREQ(text, "16");
        DisplayCombPitchHz(1.0, text);
        EXPECT_STREQ(text, "19912");
    }
}

TEST(Comb, BypassPassesLevelledInputs)
{
    ModuleTestHost mono(kTypeComb);
    ModuleTestHost stereo(kTypeStereoComb);
    ExpectBypassPassesLevelledInputs(mono, stereo, kInputPorts, [](ModuleTestHost& m) {
        m.SetParam(P::kMode, Comb::kBypass);
        m.SetParam(P::kDrive, 4.0);
    });
}

TEST(Comb, StereoChannelsRunTheMonoComb)
{
    ModuleTestHost stereo(kTypeStereoComb);
    ModuleTestHost left(kTypeComb);
    ModuleTestHost right(kTypeComb);
    ExpectStereoRunsTheMonoForm(
        stereo, left, right, kInputPorts,
        [](ModuleTestHost& m) {
            m.SetParam(P::kMode, Comb::kNegative);
            m.SetParam(P::kPitch, PitchValue(9000));
            m.SetParam(P::kFeedback, 0.9);
            m.SetParam(P::kDrive, 3.0);
            m.SetParam(P::kPitchDepth1, 200.0);
        },
        8000, P::kPitchMod1, 0.001);
}
