// Phaser (type 47): notches where the four stages' phase reaches -pi and -3pi,
// the response with feedback against the closed-form loop, modulation moving
// the stages by pitch index and clamped at the table's ends, the LFO's control
// and gate outputs (sounding and silent) and its depth, the mono and stereo
// modes, a loop kept bounded for large inputs, and each sample rate with its
// own table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "modules/FilterTestTools.h"
#include "modules/ModuleTestHost.h"
#include "modules/effects/Phaser.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::FitAmplitude;
using tv::test::MeasureGain;
using tv::test::ModuleTestHost;
using P = Phaser::Param;

namespace {

constexpr double kRate = 48000.0;
constexpr double kPi = std::numbers::pi;

// The stage angle of a pitch index, clamped to the table.
double StageAngle(long index, double rate)
{
    const long i = std::clamp(index, 0L, static_cast<long>(kPitchMax));
    return 2.0 * kPi * PitchToFrequency(static_cast<std::int32_t>(i)) / rate;
}

// Phase of the four stages at omega: each is the bilinear image of the
// analog all-pass (w - s) / (w + s) with s = 2 tan(omega / 2), phase
// -2 atan(2 tan(omega / 2) / w); stage n sits at w spread^n.
double StagesPhase(double omega, double w, double spread)
{
    double phase = 0.0;
    for (int n = 0; n < 4; ++n, w *= spread)
        phase -= 2.0 * std::atan(2.0 * std::tan(omega / 2.0) / w);
    return phase;
}

// The angle below pi where the stages' phase reaches `target`, by bisection
// (the phase falls monotonically from 0 towards -4 pi).
double PhaseCrossing(double target, double w, double spread)
{
    double lo = 1e-9, hi = kPi - 1e-9;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (StagesPhase(mid, w, spread) > target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// dry + wet A / (1 + k A), A the four all-passes (a + z^-1) / (1 + a z^-1)
// with a = (w - 2) / (w + 2), k = 0.99 feedback: the loop solved without delay.
std::complex<double> Response(double omega, double w, double spread, double feedback, double mix)
{
    const std::complex<double> z1 = std::polar(1.0, -omega);
    std::complex<double> a = 1.0;
    for (int n = 0; n < 4; ++n, w *= spread) {
        const double c = (w - 2.0) / (w + 2.0);
        a *= (c + z1) / (1.0 + c * z1);
    }
    const double k = 0.99 * feedback;
    return (1.0 - mix) + mix * a / (1.0 + k * a);
}

// A phaser with levels 1 and the left input connected.
struct Rig {
    explicit Rig(double rate = kRate) : m(kTypePhaser, rate), in(m.Connect(P::kInputL))
    {
        m.SetParam(P::kLevelL, 1.0);
        m.SetParam(P::kLevelR, 1.0);
    }
    double Gain(double omega, int output = 0, double amp = 0.1)
    {
        // The lowest stages (8 Hz) take some 20000 samples to settle.
        return MeasureGain(m, in, omega * m.SampleRate() / (2.0 * kPi), output, amp, 24000, 6000);
    }
    ModuleTestHost m;
    double& in;
};

// The LFO as counted: the counter runs from period - 1 down to 0, the phase
// 1 - counter / (period - 1) rising from 0 to 1.
struct LfoModel {
    long counter = 0;
    long period = 0;
    double Phase() const
    {
        if (period <= 1)
            return 0.0;
        const double ph = 1.0 - static_cast<double>(counter) / static_cast<double>(period - 1);
        return ph > 1.0 ? ph - 1.0 : ph;
    }
    void Step(long n = 1)
    {
        counter -= n;
        if (counter < 0)
            counter += n == 1 ? period : period - 1;
    }
};

long Period(double rate, double hz)
{
    return static_cast<long>(std::floor(rate / hz + 0.5));
}

} // namespace

TEST(Phaser, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypePhaser);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 7);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.paramsUsed, 13);
    EXPECT_EQ(d.audioPortParams, (std::vector<int>{P::kInputL, P::kInputR}));
    EXPECT_EQ(d.modPortParams, (std::vector<int>{P::kMod}));
    EXPECT_STREQ(d.GetOutputLetters(kSignalAudio), "LR");
    EXPECT_EQ(d.modOutputs, 2);
    EXPECT_EQ(d.GetOutputLetters(kSignalMod)[0], '\0');
    EXPECT_EQ(d.GetOutputLetters(kSignalMod)[1], '+');
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[0], "(LFO)");
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[1], "(LFO positive)");
    EXPECT_EQ(d.gateOutputs, 1);
    EXPECT_STREQ(d.GetOutputNames(kSignalGate)[0], "(LFO)");
    EXPECT_STREQ(d.typeShortName, "Phz");
    struct Row {
        int index;
        double min, max, def, step, shape;
    };
    const Row rows[] = {{P::kLevelL, 0, 1, 0.5, 0.01, 1},
                        {P::kFrequency, 0, 1, 0.7, 0.001, 0.5},
                        {P::kSpread, 0, 1, 0, 0.01, 1},
                        {P::kFeedback, -1, 1, 0, 0.01, 1},
                        {P::kModDepth, -12289, 12289, 0, 0.01, 1},
                        {P::kMix, 0, 1, 0.5, 0.01, 1},
                        {P::kLfoRate, 0.001, 100, 0.2, 0.01, 4},
                        {P::kLfoDepth, -12289, 12289, 0, 0.01, 1}};
    for (const Row& r : rows) {
        const IParameter& p = m.Record(r.index);
        EXPECT_EQ(p.GetMin(), r.min) << r.index;
        EXPECT_EQ(p.GetMax(), r.max) << r.index;
        EXPECT_EQ(p.GetDefault(), r.def) << r.index;
        EXPECT_EQ(p.GetStep(), r.step) << r.index;
        EXPECT_EQ(p.GetShape(), r.shape) << r.index;
    }
    char text[IParameter::kDisplayBufferLength];
    m.Record(P::kMode).ParamDisplayText(0.0, false, text, true);
    EXPECT_STREQ(text, "Mono");
    m.Record(P::kLfoDepth).ParamDisplayText(1536.0, false, text, true);
    EXPECT_STREQ(text, "1.00");
}

// Mix 0.5, no feedback: the output is (x + A x) / 2, zero where the stages'
// phase is -pi or -3 pi and unity where it is -2 pi. With spread 0 all four
// stages sit at w and a single stage's phase is -pi/4 or -3pi/4 there:
// omega = 2 atan(w tan(pi/8) / 2) and 2 atan(w tan(3pi/8) / 2).
TEST(Phaser, NotchesSitWhereTheStagesPhaseReachesMinusPi)
{
    struct Case {
        double frequency, spread;
    };
    const Case cases[] = {{0.5, 0.0}, {0.6, 1.0}, {0.7, 0.5}, {0.45, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "frequency " << c.frequency << " spread " << c.spread);
        Rig r;
        r.m.SetParam(P::kFrequency, c.frequency);
        r.m.SetParam(P::kSpread, c.spread);
        const double w = StageAngle(static_cast<long>(std::floor(c.frequency * 17280.0)), kRate);
        const double s = 1.0 - 0.5 * c.spread;
        const double notch1 = PhaseCrossing(-kPi, w, s);
        const double peak = PhaseCrossing(-2.0 * kPi, w, s);
        const double notch2 = PhaseCrossing(-3.0 * kPi, w, s);
        if (c.spread == 0.0) {
            EXPECT_NEAR(notch1, 2.0 * std::atan(w * std::tan(kPi / 8.0) / 2.0), 1e-9);
            EXPECT_NEAR(notch2, 2.0 * std::atan(w * std::tan(3.0 * kPi / 8.0) / 2.0), 1e-9);
        }
        EXPECT_LT(r.Gain(notch1), 1e-4);
        EXPECT_LT(r.Gain(notch2), 1e-4);
        EXPECT_NEAR(r.Gain(peak), 1.0, 1e-4);
        EXPECT_GT(r.Gain(0.7 * notch1), 0.3); // off the notch
    }
}

// With feedback and other mixes the gain follows the closed-form loop.
TEST(Phaser, FeedbackAndMixFollowTheClosedFormLoop)
{
    struct Case {
        double feedback, mix, spread;
    };
    const Case cases[] = {{0.5, 0.5, 0.0}, {-0.5, 0.5, 0.0}, {0.3, 0.8, 1.0}, {-0.4, 1.0, 0.5}, {0.0, 0.0, 0.0}};
    for (const Case& c : cases) {
        Rig r;
        r.m.SetParam(P::kFrequency, 0.55);
        r.m.SetParam(P::kFeedback, c.feedback);
        r.m.SetParam(P::kMix, c.mix);
        r.m.SetParam(P::kSpread, c.spread);
        const double w = StageAngle(static_cast<long>(std::floor(0.55 * 17280.0)), kRate);
        const double s = 1.0 - 0.5 * c.spread;
        for (double omega : {0.3 * w, w, 2.0 * w, 0.2, 1.3}) {
            SCOPED_TRACE(::testing::Message()
                         << "feedback " << c.feedback << " mix " << c.mix << " spread " << c.spread << " at " << omega);
            EXPECT_NEAR(r.Gain(omega), std::abs(Response(omega, w, s, c.feedback, c.mix)), 1e-6);
        }
    }
}

// The modulation moves the stages by depth x input pitch steps; an index
// pushed past either end (or by a huge or infinite input) uses the table's
// end, and a NaN modulation counts as 0.
TEST(Phaser, ModulationMovesTheStagesByPitchIndex)
{
    const double base = 0.5;
    const long baseIndex = static_cast<long>(std::floor(base * 17280.0));
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double depth, mod;
        long index;
    };
    const Case cases[] = {
        {1536, 1.0, baseIndex + 1536},
        {-768, 0.5, baseIndex - 384},
        {12289, 1.0, kPitchMax},
        {12289, -1.0, 0},
        {100, 1e12, kPitchMax},
        {100, -inf, 0},
        {1, std::numeric_limits<double>::quiet_NaN(), baseIndex},
        {0, inf, baseIndex}, // 0 x inf
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " modulation " << c.mod);
        Rig r;
        double& mod = r.m.Connect(P::kMod);
        mod = c.mod;
        r.m.SetParam(P::kFrequency, base);
        r.m.SetParam(P::kModDepth, c.depth);
        const double w = StageAngle(c.index, kRate);
        for (double omega : {0.05, 0.4, 2.0})
            EXPECT_NEAR(r.Gain(omega), std::abs(Response(omega, w, 1.0, 0.0, 0.5)), 1e-6) << omega;
    }
}

// Per sample the LFO gives sin(2 pi phase) on "(LFO)" and half of it plus 1
// on "(LFO positive)" (0.5 to 1.5); the gate, once per control block, is
// high while the phase is below 0.5. A rate change keeps the place in the
// cycle (counter x new period / old period).
TEST(Phaser, LfoControlAndGateOutputs)
{
    ModuleTestHost m(kTypePhaser, kRate);
    m.SetParam(P::kLfoRate, 7.0);
    LfoModel lfo{0, Period(kRate, 7.0)};
    const long L = m.BlockLength();
    double lastPhase = 0.0, pendingGate = 0.0, gate = 0.0, pendingV = 0.0;
    double pendingPositive = 0.0; // both outputs start at 0
    double low = 10.0, high = -10.0;
    long highSamples = 0;
    const auto run = [&](long n) {
        for (long i = 0; i < n; ++i) {
            if (m.SamplesRun() % L == 0) {
                gate = pendingGate;
                pendingGate = lastPhase < 0.5 ? 1.0 : 0.0;
            }
            m.Step();
            // Published now: the value computed at the previous sample.
            ASSERT_NEAR(m.Output(kSignalMod, Phaser::kLfoOut), pendingV, 1e-12);
            ASSERT_NEAR(m.Output(kSignalMod, Phaser::kLfoPositiveOut), pendingPositive, 1e-12);
            ASSERT_EQ(m.Output(kSignalGate, 0), gate) << m.SamplesRun();
            if (m.SamplesRun() > 1) {
                low = std::min(low, m.Output(kSignalMod, Phaser::kLfoPositiveOut));
                high = std::max(high, m.Output(kSignalMod, Phaser::kLfoPositiveOut));
            }
            highSamples += gate == 1.0;
            lastPhase = lfo.Phase();
            pendingV = std::sin(2.0 * kPi * lastPhase);
            pendingPositive = 0.5 * pendingV + 1.0;
            lfo.Step();
        }
    };
    run(3 * lfo.period);
    EXPECT_NEAR(low, 0.5, 1e-6);
    EXPECT_NEAR(high, 1.5, 1e-6);
    EXPECT_NEAR(static_cast<double>(highSamples) / (3.0 * static_cast<double>(lfo.period)), 0.5, 0.01);

    // Halfway up the fourth cycle, the rate doubles.
    run(lfo.period / 4);
    const long old = lfo.period;
    m.SetParam(P::kLfoRate, 14.0);
    lfo.period = Period(kRate, 14.0);
    lfo.counter = static_cast<long>(
        std::trunc(static_cast<double>(lfo.period) / static_cast<double>(old) * static_cast<double>(lfo.counter)));
    run(2 * lfo.period);
}

// A silent voice's LFO moves on by whole blocks at each control tick, so its
// gate keeps following the cycle; its control outputs stand still.
TEST(Phaser, SilentVoiceLfoMovesOnByBlocks)
{
    ModuleTestHost m(kTypePhaser, kRate);
    m.SetParam(P::kLfoRate, 3.0);
    m.SetSounding(false);
    LfoModel lfo{0, Period(kRate, 3.0)};
    const long L = m.BlockLength();
    double pendingGate = 0.0, lastPhase = 0.0;
    long highTicks = 0;
    for (long tick = 0; tick < 3 * lfo.period / L; ++tick) {
        const double published = pendingGate;
        pendingGate = lastPhase < 0.5 ? 1.0 : 0.0;
        lastPhase = lfo.Phase();
        lfo.Step(L);
        m.Run(L);
        ASSERT_EQ(m.Output(kSignalGate, 0), published) << tick;
        highTicks += published == 1.0;
        ASSERT_EQ(m.Output(kSignalMod, Phaser::kLfoOut), 0.0);
    }
    EXPECT_NEAR(static_cast<double>(highTicks * L) / (3.0 * static_cast<double>(lfo.period)), 0.5, 0.01);
}

// With a slow LFO the stages stay put near the top and the bottom of the
// sine: the response there is that of base index +- the LFO depth.
TEST(Phaser, LfoDepthSweepsTheStages)
{
    const double rate = 0.05; // a period of 960000 samples
    const long period = Period(kRate, rate);
    const long baseIndex = static_cast<long>(std::floor(0.5 * 17280.0));
    for (double depth : {1536.0, -2000.0}) {
        Rig r;
        r.m.SetParam(P::kFrequency, 0.5);
        r.m.SetParam(P::kLfoRate, rate);
        r.m.SetParam(P::kLfoDepth, depth);
        const double omega = 0.09;
        for (double phase : {0.25, 0.75}) {
            // Sample n sits at phase (n - 1) / (period - 1); the gain is
            // measured over 8000 samples centred on the phase.
            const long centre = 1 + static_cast<long>(phase * static_cast<double>(period - 1));
            const long start = centre - 6000;
            r.in = 0.0;
            r.m.Run(start - r.m.SamplesRun());
            const double v = phase == 0.25 ? 1.0 : -1.0;
            const double w = StageAngle(baseIndex + static_cast<long>(std::lround(v * depth)), kRate);
            const double hz = omega * kRate / (2.0 * kPi);
            EXPECT_NEAR(MeasureGain(r.m, r.in, hz, 0, 0.1, 2000, 8000), std::abs(Response(omega, w, 1.0, 0.0, 0.5)),
                        1e-3)
                << "depth " << depth << " phase " << phase;
        }
    }
}

// "Mono" processes level L x input L + level R x input R into both outputs;
// "Stereo" each input into its own output.
TEST(Phaser, MonoAndStereoModes)
{
    // Whole periods of both tones in the measured 6000 samples.
    const double omega = 2.0 * kPi * 24.0 / 6000.0;
    const double w = StageAngle(static_cast<long>(std::floor(0.6 * 17280.0)), kRate);
    const double g = std::abs(Response(omega, w, 1.0, 0.0, 0.5));
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        ModuleTestHost m(kTypePhaser, kRate);
        double& left = m.Connect(P::kInputL);
        double& right = m.Connect(P::kInputR);
        m.SetParam(P::kFrequency, 0.6);
        m.SetParam(P::kLevelL, 0.5);
        m.SetParam(P::kLevelR, 0.25);
        m.SetParam(P::kMode, stereo ? 1.0 : 0.0);
        const long n = 12000;
        std::vector<double> l, r;
        for (long i = 0; i < n; ++i) {
            left = 0.4 * std::sin(omega * static_cast<double>(i));
            right =
                0.4 * std::sin(omega * static_cast<double>(i)) + 0.3 * std::sin(2.5 * omega * static_cast<double>(i));
            m.Step();
            l.push_back(m.Output(kSignalAudio, 0));
            r.push_back(m.Output(kSignalAudio, 1));
        }
        if (!stereo) {
            EXPECT_EQ(l, r);
            EXPECT_NEAR(FitAmplitude(l, 6000, omega), 0.4 * (0.5 + 0.25) * g, 1e-6);
        } else {
            EXPECT_NEAR(FitAmplitude(l, 6000, omega), 0.4 * 0.5 * g, 1e-6);
            EXPECT_NEAR(FitAmplitude(l, 6000, 2.5 * omega), 0.0, 1e-9) << "nothing of the right input on the left";
            EXPECT_NEAR(FitAmplitude(r, 6000, omega), 0.4 * 0.25 * g, 1e-6);
        }
    }
}

// Feedback +-1 (k = +-0.99) with an input far beyond the clip: the fed-back
// value is limited to +-1, so the output (the four stages' output for an input
// within |x| + 0.99, plus G k times the clipped value, over 1 + k G) stays
// within about (|x| + 0.99 + |G|) / (1 - 0.99 |G|), G the product of the
// stage coefficients; 5 % allow for the stages' transients.
TEST(Phaser, ClippedFeedbackKeepsTheLoopBounded)
{
    const double w = StageAngle(static_cast<long>(std::floor(0.7 * 17280.0)), kRate);
    const double a = (w - 2.0) / (w + 2.0);
    const double G = a * a * a * a;
    for (double feedback : {1.0, -1.0}) {
        Rig r;
        r.m.SetParam(P::kFeedback, feedback);
        r.m.SetParam(P::kMix, 1.0);
        double peak = 0.0;
        r.m.Run(48000, kSignalAudio, 0, [&](long i) {
            r.in = 1000.0 * std::sin(0.05 * static_cast<double>(i));
            peak = std::max(peak, std::abs(r.m.Output(kSignalAudio, 0)));
        });
        EXPECT_LT(peak, 1.05 * (1000.99 + std::abs(G)) / (1.0 - 0.99 * std::abs(G))) << feedback;
        EXPECT_GT(peak, 500.0) << feedback;
    }
}

// Instances at different rates each use their own rate's table, made and
// run in turn.
TEST(Phaser, EachSampleRateHasItsOwnTable)
{
    Rig a(44100.0);
    Rig b(96000.0);
    Rig c(44100.0);
    for (Rig* r : {&a, &b, &c}) {
        r->m.SetParam(P::kFrequency, 0.55);
        r->m.SetParam(P::kSpread, 0.5);
    }
    for (Rig* r : {&a, &b, &c, &b}) {
        const double w = StageAngle(static_cast<long>(std::floor(0.55 * 17280.0)), r->m.SampleRate());
        EXPECT_LT(r->Gain(PhaseCrossing(-kPi, w, 0.75)), 1e-4) << r->m.SampleRate();
    }
}
