// BBD Delay and St.BBD Delay (types 32 and 51): the delay of each range at
// the clock's ends and under modulation, the feedback clipped at +-3, freeze
// toggled by the gate and the panel button and holding the line, the
// equal-power mix, the time text, a NaN or huge time modulation, and the two
// channels of the stereo form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "modules/ModuleTestHost.h"
#include "modules/effects/BbdDelay.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using P = BbdDelay::Param;

namespace {

constexpr double kRate = 44100.0;

// Group delay at DC of the cookbook low-pass at f0 and Q, in samples:
// 1 (the numerator's (1 + z^-1)^2) minus the denominator's first moment.
double LowPassGroupDelay(double f0, double q, double rate)
{
    const double w = 2.0 * std::numbers::pi * f0 / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha, a1 = -2.0 * std::cos(w), a2 = 1.0 - alpha;
    return 1.0 - (a1 + 2.0 * a2) / (a0 + a1 + a2);
}

// Where the energy of the wet impulse response sits, in samples after the
// impulse, for S stages and clock step c (tone 1: both filters at 6000 Hz,
// Q 1/sqrt 2): the line's S c; the input interpolation's 2 samples (it runs
// between the second- and third-newest input); the output interpolation's
// 2c - 1 (the newest readings lie up to a sample ahead of the output time);
// the publish step; the input filter's group delay and the output filter's,
// which runs once per clock, so that its delay in samples is c times its own.
double ExpectedDelay(long stages, double c)
{
    const double gd = LowPassGroupDelay(6000.0, std::numbers::sqrt2 / 2.0, kRate);
    return static_cast<double>(stages) * c + 2.0 + (2.0 * c - 1.0) + 1.0 + gd * (1.0 + c);
}

double Sum(const std::vector<double>& y)
{
    double s = 0.0;
    for (double v : y)
        s += v;
    return s;
}

double Centroid(const std::vector<double>& y)
{
    double moment = 0.0;
    for (std::size_t n = 0; n < y.size(); ++n)
        moment += static_cast<double>(n) * y[n];
    return moment / Sum(y);
}

// A wet-only delay with no feedback, at 44.1 kHz.
struct Wet {
    explicit Wet(int type) : m(type, kRate)
    {
        m.SetParam(P::kMix, 1.0);
        m.SetParam(P::kFeedback, 0.0);
    }
    // The response to an impulse of height h, from its sample on.
    std::vector<double> Impulse(double& feed, long n, double h = 1.0, int output = 0)
    {
        return m.Run(n, kSignalAudio, output, [&](long i) { feed = i == 0 ? h : 0.0; });
    }
    ModuleTestHost m;
};

} // namespace

TEST(BbdDelay, DescriptionAndParameterBlock)
{
    for (int type : {kTypeBbdDelay, kTypeStereoBbdDelay}) {
        ModuleTestHost m(type);
        const ModuleDescriptor& d = m.Descriptor();
        EXPECT_EQ(d.category, 7);
        EXPECT_TRUE(d.audioClass);
        EXPECT_EQ(d.paramsUsed, 12);
        EXPECT_EQ(d.audioPortParams, (std::vector<int>{P::kInput1, P::kInput2}));
        EXPECT_EQ(d.modPortParams, (std::vector<int>{P::kTimeMod}));
        EXPECT_EQ(d.gatePortParams, (std::vector<int>{P::kFreezeGate}));
        EXPECT_STREQ(d.typeShortName, "Dly");
        EXPECT_EQ(d.audioOutputs, type == kTypeBbdDelay ? 1 : 2);
    }
    ModuleTestHost st(kTypeStereoBbdDelay);
    EXPECT_STREQ(st.Descriptor().GetOutputLetters(kSignalAudio), "LR");
    EXPECT_STREQ(st.Descriptor().GetOutputNames(kSignalAudio)[1], "Right");

    struct Row {
        int index;
        double min, max, def, step;
    };
    const Row rows[] = {{P::kLevel1, 0, 2, 1, 0.01}, {P::kLevel2, 0, 2, 1, 0.01},    {P::kTime, 0, 1, 0.5, 0.001},
                        {P::kRange, 0, 3, 3, 1},     {P::kFeedback, -1, 1, 0, 0.01}, {P::kTimeModDepth, -1, 1, 0, 0.01},
                        {P::kTone, 0, 1, 1, 0.01},   {P::kMix, 0, 1, 0.5, 0.01}};
    for (const Row& r : rows) {
        const IParameter& p = st.Record(r.index);
        EXPECT_EQ(p.GetMin(), r.min) << r.index;
        EXPECT_EQ(p.GetMax(), r.max) << r.index;
        EXPECT_EQ(p.GetDefault(), r.def) << r.index;
        EXPECT_EQ(p.GetStep(), r.step) << r.index;
    }
    const IParameter& range = st.Record(P::kRange);
    EXPECT_EQ(range.GetType(), IParameter::kTypeInt);
    const char* texts[] = {"1 - 8", "4 - 31", "16 - 125", "63 - 500"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(range.DisplayTextForValue(i), texts[i]);
    char text[IParameter::kDisplayBufferLength];
    st.Record(P::kMix).ParamDisplayText(0.25, false, text, true);
    EXPECT_STREQ(text, "75:25");
}

// The delay is the stage count (22050 >> 2r at 44.1 kHz) times the clock
// step c = 0.125 + 0.875 a, a the time plus (2^m - 1) x depth, limited to 0..1.
TEST(BbdDelay, DelayOfEachRangeInSamples)
{
    struct Case {
        int range;
        double time, mod, depth;
        double a; // the resulting clock setting
    };
    const Case cases[] = {
        {0, 0.0, 0, 0, 0.0},     {0, 1.0, 0, 0, 1.0},   {1, 0.0, 0, 0, 0.0},
        {1, 1.0, 0, 0, 1.0},     {2, 0.0, 0, 0, 0.0},   {2, 1.0, 0, 0, 1.0},
        {3, 0.0, 0, 0, 0.0},     {3, 1.0, 0, 0, 1.0},   {2, 0.5, 0, 0, 0.5},
        {2, 0.0, 1.0, 1.0, 1.0}, {2, 1.0, -1, 1, 0.5},  {2, 0.2, 0.5, 0.5, 0.2 + 0.5 * (std::sqrt(2.0) - 1.0)},
        {1, 0.7, 3.0, -1, 0.0},  {1, 0.3, 0, 1.0, 0.3},
    };
    for (int type : {kTypeBbdDelay, kTypeStereoBbdDelay}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " range " << k.range << " time " << k.time
                                              << " mod " << k.mod << " x " << k.depth);
            Wet w(type);
            double& in = w.m.Connect(P::kInput1);
            double& mod = w.m.Connect(P::kTimeMod);
            mod = k.mod;
            w.m.SetParam(P::kRange, k.range);
            w.m.SetParam(P::kTime, k.time);
            w.m.SetParam(P::kTimeModDepth, k.depth);
            w.m.Run(w.m.BlockLength()); // one tick takes the clock step
            const long stages = 22050L >> (2 * (3 - k.range));
            const double c = 0.125 + 0.875 * k.a;
            const std::vector<double> y = w.Impulse(in, static_cast<long>(stages * c) + 400);
            // Unit gain; for a clock that does not divide the sample period the
            // share of one impulse depends a little on where it falls in the
            // clock cycle.
            const bool whole = c == 1.0 || c == 0.125;
            EXPECT_NEAR(Sum(y), 1.0, whole ? 1e-9 : 5e-3);
            // Nothing before S c, and the centre of the response exactly S c
            // plus the fixed latencies.
            double early = 0.0;
            for (long n = 0; n < static_cast<long>(stages * c) - 2; ++n)
                early = std::max(early, std::abs(y[static_cast<std::size_t>(n)]));
            EXPECT_LT(early, 1e-9);
            EXPECT_NEAR(Centroid(y), ExpectedDelay(stages, c), 0.05);
        }
    }
}

// The reading is clipped at +-3 before it is fed back: with feedback 1 and
// an input of +-10 the line settles at +-13 and, once the input is gone, at
// +-3 for good; below the clip a feedback of 0.5 halves the content every
// round. The clock keeps running with the input disconnected.
TEST(BbdDelay, FeedbackIsClippedAtThree)
{
    struct Case {
        double feedback, input;
        double during;    // the settled output while the input is on
        double rounds[3]; // after it is gone: the next three round trips
    };
    const Case cases[] = {
        {1.0, 10.0, 13.0, {3.0, 3.0, 3.0}},
        {1.0, -10.0, -13.0, {-3.0, -3.0, -3.0}},
        {-1.0, 10.0, 10.0 - 3.0, {-3.0, 3.0, -3.0}},
        {0.5, 1.0, 2.0, {1.0, 0.5, 0.25}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "feedback " << k.feedback << " input " << k.input);
        ModuleTestHost m(kTypeBbdDelay, kRate);
        double& in = m.Connect(P::kInput1);
        m.SetParam(P::kMix, 1.0);
        m.SetParam(P::kRange, 0); // 344 stages
        m.SetParam(P::kTime, 1.0);
        m.SetParam(P::kFeedback, k.feedback);
        in = k.input;
        std::vector<double> y = m.Run(50 * 344);
        EXPECT_NEAR(y.back(), k.during, 1e-9);
        // The line's content at the end of the input plays for one more
        // round; then come the rounds fed back from it, each sampled in its
        // middle.
        m.Disconnect(P::kInput1);
        y = m.Run(5 * 344);
        EXPECT_NEAR(y[344 / 2], k.during, 1e-9);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(y[static_cast<std::size_t>(344 * (r + 1) + 344 / 2)], k.rounds[r], 1e-9) << "round " << r;
    }
}

// Each rise of the freeze gate toggles freeze; frozen, the line recirculates
// its own reading and ignores the input. Below the clip at 3 x tone it holds
// its content exactly; above it the content is cut down to the clip.
TEST(BbdDelay, FreezeTogglesOnGateRisesAndHoldsTheLine)
{
    ModuleTestHost m(kTypeBbdDelay, kRate);
    double& in = m.Connect(P::kInput1);
    double& gate = m.Connect(P::kFreezeGate);
    m.SetParam(P::kMix, 1.0);
    m.SetParam(P::kRange, 0);
    m.SetParam(P::kTime, 1.0);
    in = 0.5;
    m.Run(4000);
    gate = 1.0;
    in = -0.8;
    std::vector<double> y = m.Run(40 * 344);
    EXPECT_NEAR(y.back(), 0.5, 1e-9) << "frozen";
    gate = 0.0; // a fall does not toggle
    y = m.Run(10 * 344);
    EXPECT_NEAR(y.back(), 0.5, 1e-9) << "still frozen";
    gate = 0.5; // a rise from 0 to 0.5 toggles ...
    y = m.Run(10 * 344);
    EXPECT_NEAR(y.back(), -0.8, 1e-9) << "thawed";
    gate = 1.0; // ... and so does one from 0.5 to 1
    in = 0.25;
    y = m.Run(40 * 344);
    EXPECT_NEAR(y.back(), -0.8, 1e-9) << "frozen again";

    // Tone 0.1: content of 0.5 frozen is cut to the clip at 0.3, give or
    // take the filters' ringing at the cut, which moves around the loop (and,
    // never restored by the clip, slowly wears the content down).
    ModuleTestHost cut(kTypeBbdDelay, kRate);
    double& x = cut.Connect(P::kInput1);
    double& g = cut.Connect(P::kFreezeGate);
    cut.SetParam(P::kMix, 1.0);
    cut.SetParam(P::kRange, 0);
    cut.SetParam(P::kTime, 1.0);
    cut.SetParam(P::kTone, 0.1);
    x = 0.5;
    cut.Run(4000);
    g = 1.0;
    x = 1.0;
    y = cut.Run(20 * 344);
    const auto [low, high] = std::minmax_element(y.begin() + 2 * 344, y.end());
    EXPECT_GT(*low, 0.26);
    EXPECT_LT(*high, 0.31);
}

// The panel: display control 0 gets the delay-time text, control 1 (the
// freeze button) shows the freeze state or, clicked, toggles it. Another
// number of display controls is left alone.
TEST(BbdDelay, PanelShowsTheTimeAndServesTheFreezeButton)
{
    ModuleTestHost m(kTypeStereoBbdDelay, kRate);
    double& in = m.Connect(P::kInput1);
    double& gate = m.Connect(P::kFreezeGate);
    tv::test::RecordingDisplay& panel = m.ShowPanel(2);
    struct Case {
        int range;
        double time;
        const char* text;
    };
    const Case cases[] = {{0, 0.0, "1"},  {0, 1.0, "8"},   {1, 0.5, "18"},
                          {2, 0.0, "16"}, {3, 0.5, "281"}, {3, 1.0, "500"}};
    for (const Case& k : cases) {
        m.SetParam(P::kRange, k.range);
        m.SetParam(P::kTime, k.time);
        m.Get().UpdateDisplay();
        EXPECT_EQ(panel.texts[0], k.text) << k.range << " " << k.time;
    }
    EXPECT_EQ(panel.values[1], 0.0);
    EXPECT_GT(panel.dirty[0], 0);
    EXPECT_GT(panel.dirty[1], 0);

    // A click freezes: the line holds while the input changes.
    m.SetParam(P::kMix, 1.0);
    m.SetParam(P::kRange, 0);
    m.SetParam(P::kTime, 1.0);
    in = 0.5;
    m.Run(4000);
    panel.clicked[1] = true;
    m.Get().UpdateDisplay();
    EXPECT_FALSE(panel.clicked[1]);
    in = -0.5;
    EXPECT_NEAR(m.Run(4000).back(), 0.5, 1e-9);
    m.Get().UpdateDisplay();
    EXPECT_EQ(panel.values[1], 1.0);
    // A gate rise thaws, and the button follows.
    gate = 1.0;
    EXPECT_NEAR(m.Run(4000).back(), -0.5, 1e-9);
    m.Get().UpdateDisplay();
    EXPECT_EQ(panel.values[1], 0.0);

    tv::test::RecordingDisplay& three = m.ShowPanel(3);
    three.clicked[1] = true;
    m.Get().UpdateDisplay();
    EXPECT_EQ(three.texts[0], "");
    EXPECT_TRUE(three.clicked[1]);
    EXPECT_NEAR(m.Run(4000).back(), -0.5, 1e-9) << "not frozen by a panel it does not serve";
}

// Dry sqrt(1 - mix), wet sqrt(mix): a constant input shows the dry part
// before the delayed part arrives and both after.
TEST(BbdDelay, DryAndWetMixAtEqualPower)
{
    for (double mix : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        ModuleTestHost m(kTypeBbdDelay, kRate);
        double& in = m.Connect(P::kInput1);
        m.SetParam(P::kRange, 0);
        m.SetParam(P::kTime, 1.0);
        m.SetParam(P::kMix, mix);
        in = 0.8;
        const std::vector<double> y = m.Run(2000);
        EXPECT_NEAR(y[100], 0.8 * std::sqrt(1.0 - mix), 1e-12) << mix;
        EXPECT_NEAR(y.back(), 0.8 * (std::sqrt(1.0 - mix) + std::sqrt(mix)), 1e-9) << mix;
    }
}

// A non-finite time modulation counts as 0, and one too large for 2^m drives
// the time to its limit; neither leaves the clock broken: afterwards the line
// delays as set, with finite output all along.
TEST(BbdDelay, NanOrHugeTimeModulationLeavesTheClockIntact)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e6, -1e6, 5000.0};
    for (double depth : {1.0, 0.0, -1.0}) {
        for (double v : bad) {
            SCOPED_TRACE(::testing::Message() << "modulation " << v << " x " << depth);
            Wet w(kTypeBbdDelay);
            double& in = w.m.Connect(P::kInput1);
            double& mod = w.m.Connect(P::kTimeMod);
            w.m.SetParam(P::kRange, 1);
            w.m.SetParam(P::kTime, 0.4);
            w.m.SetParam(P::kTimeModDepth, depth);
            mod = v;
            in = 0.3;
            bool finite = true;
            for (double y : w.m.Run(20 * w.m.BlockLength()))
                finite = finite && std::isfinite(y);
            EXPECT_TRUE(finite);
            mod = 0.0;
            in = 0.0;
            w.m.Run(3000); // the line empties
            const double c = 0.125 + 0.875 * 0.4;
            const std::vector<double> y = w.Impulse(in, 2000);
            EXPECT_NEAR(Centroid(y), ExpectedDelay(1378, c), 0.05);
        }
    }
}

// Mono sums level 1 x input 1 and level 2 x input 2 into one line; stereo
// delays each on its own channel, by the same shared clock.
TEST(BbdDelay, MonoSumsTheInputsStereoKeepsThemApart)
{
    Wet mono(kTypeBbdDelay);
    double& a = mono.m.Connect(P::kInput1);
    double& b = mono.m.Connect(P::kInput2);
    mono.m.SetParam(P::kLevel1, 0.5);
    mono.m.SetParam(P::kLevel2, 2.0);
    mono.m.SetParam(P::kRange, 1);
    mono.m.SetParam(P::kTime, 1.0);
    std::vector<double> y = mono.m.Run(3000, kSignalAudio, 0, [&](long i) { a = b = i == 0 ? 1.0 : 0.0; });
    EXPECT_NEAR(Sum(y), 2.5, 1e-9);

    Wet st(kTypeStereoBbdDelay);
    double& left = st.m.Connect(P::kInput1);
    st.m.Connect(P::kInput2);
    st.m.SetParam(P::kLevel1, 0.5);
    st.m.SetParam(P::kRange, 1);
    st.m.SetParam(P::kTime, 0.0);
    const long n = 1000;
    std::vector<double> l, r;
    for (long i = 0; i < n; ++i) {
        left = i == 0 ? 1.0 : 0.0;
        st.m.Step();
        l.push_back(st.m.Output(kSignalAudio, 0));
        r.push_back(st.m.Output(kSignalAudio, 1));
    }
    EXPECT_NEAR(Sum(l), 0.5, 1e-9);
    EXPECT_NEAR(Centroid(l), ExpectedDelay(1378, 0.125), 0.05);
    double crosstalk = 0.0;
    for (double v : r)
        crosstalk += std::abs(v);
    EXPECT_LT(crosstalk, 1e-9);
}
