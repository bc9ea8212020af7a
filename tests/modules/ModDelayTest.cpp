// Mod.Delay/M2G (type 38): delays counted in control ticks (0 meaning the
// whole 5000-tick line), feedback echoes, the frozen line of an unconnected
// or silent delay, the adder, and the comparator gates at their thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "modules/ModuleTestHost.h"
#include "modules/tools/ModDelay.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using P = ModDelay::Param;

namespace {

// Runs n control ticks straight on the module (it has no per-sample work);
// input(t) is the delay input before tick t; returns the published delay
// output after each tick.
template <typename Input>
std::vector<double> Ticks(ModuleTestHost& m, long n, double& feed, Input input)
{
    std::vector<double> out;
    for (long t = 0; t < n; ++t) {
        feed = input(t);
        m.Get().ControlTick(true);
        out.push_back(m.Output(kSignalMod, 0));
    }
    return out;
}

// Ticks from an impulse at tick 0 to where it shows on the published output.
long ImpulseDelay(const std::vector<double>& y)
{
    for (std::size_t t = 0; t < y.size(); ++t)
        if (y[t] != 0.0)
            return static_cast<long>(t) - 1; // published one tick after it is read
    return -1;
}

} // namespace

TEST(ModDelay, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeModDelay);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 8);
    EXPECT_FALSE(d.audioClass);
    EXPECT_EQ(d.modPortParams, (std::vector<int>{0, 1, 6, 7, 10, 11}));
    EXPECT_EQ(d.paramsUsed, 14);
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[0], "Delay");
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[1], "Adder");
    EXPECT_STREQ(d.GetOutputNames(kSignalGate)[0], "M2G A");
    EXPECT_STREQ(d.GetOutputNames(kSignalGate)[1], "M2G B");
    EXPECT_STREQ(d.typeShortName, "M2G");
    struct Row {
        int index;
        double min, max, def, step, shape;
        int precision;
    };
    const Row rows[] = {
        {P::kDelayGain1, -1, 1, 1, 0.01, 1, 2}, {P::kDelayGain2, -1, 1, 1, 0.01, 1, 2},
        {P::kDelayTime, 0, 5000, 0, 1, 2, 0},   {P::kFeedback, 0, 1, 0, 0.01, 1, 2},
        {P::kAdderGain1, -1, 1, 0, 0.01, 1, 2}, {P::kThresholdB, -1, 1, 0, 0.01, 1, 2},
    };
    for (const Row& r : rows) {
        const IParameter& p = m.Record(r.index);
        EXPECT_EQ(p.GetMin(), r.min) << r.index;
        EXPECT_EQ(p.GetMax(), r.max) << r.index;
        EXPECT_EQ(p.GetDefault(), r.def) << r.index;
        EXPECT_EQ(p.GetStep(), r.step) << r.index;
        EXPECT_EQ(p.GetShape(), r.shape) << r.index;
        EXPECT_EQ(p.GetPrecision(), r.precision) << r.index;
    }
}

TEST(ModDelay, DelaysInControlTicks)
{
    struct Case {
        double time; // the knob, control ticks (ms)
        long ticks;
    };
    const Case cases[] = {{1, 1}, {100, 100}, {2.7, 2}, {4999, 4999}, {5000, 4999}, {0, 5000}};
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeModDelay, 44100.0);
        double& in = m.Connect(P::kDelayInput2);
        m.SetParam(P::kDelayTime, c.time);
        const std::vector<double> y = Ticks(m, 5100, in, [](long t) { return t == 0 ? 0.75 : 0.0; });
        EXPECT_EQ(ImpulseDelay(y), c.ticks) << c.time;
        EXPECT_EQ(y[static_cast<std::size_t>(c.ticks + 1)], 0.75) << c.time; // gain 2 is 1 by default
    }
    // As created, before any delay is set: the whole line.
    ModuleTestHost fresh(kTypeModDelay);
    double& in = fresh.Connect(P::kDelayInput1);
    fresh.Get().SetSampleRate(48000.0);
    EXPECT_EQ(ImpulseDelay(Ticks(fresh, 5100, in, [](long t) { return t == 0 ? 1.0 : 0.0; })), 5000);
}

TEST(ModDelay, FeedbackEchoesAndTheMix)
{
    // Feedback 0.5, delay 10: the impulse returns every 10 ticks at half height.
    ModuleTestHost m(kTypeModDelay);
    double& in1 = m.Connect(P::kDelayInput1);
    double& in2 = m.Connect(P::kDelayInput2);
    m.SetParam(P::kDelayTime, 10);
    m.SetParam(P::kFeedback, 0.5);
    m.SetParam(P::kDelayGain1, 0.8);
    m.SetParam(P::kDelayGain2, -0.5);
    in2 = 0.2; // mixed in with gain -0.5 at every tick: a constant -0.1
    const std::vector<double> y = Ticks(m, 60, in1, [](long t) { return t == 0 ? 1.0 : 0.0; });
    for (long t = 0; t + 1 < 60; ++t) {
        // What the line returns at tick t (published at t + 1): the constant
        // part settles toward -0.1 / (1 - 0.5) in steps of 10 ticks; the
        // impulse returns as 0.8 at 10, 0.4 at 20, ...
        const long rounds = t / 10;
        const double constant = -0.1 * (1.0 - std::pow(0.5, rounds)) / 0.5;
        const double impulse = t >= 10 && t % 10 == 0 ? 0.8 * std::pow(0.5, t / 10 - 1) : 0.0;
        ASSERT_NEAR(y[static_cast<std::size_t>(t + 1)], constant + impulse, 1e-12) << t;
    }
}

TEST(ModDelay, AnUnconnectedOrSilentLineStandsStill)
{
    ModuleTestHost m(kTypeModDelay);
    double& in = m.Connect(P::kDelayInput1);
    m.SetParam(P::kDelayTime, 10);
    m.SetParam(P::kFeedback, 0.9);
    std::vector<double> y = Ticks(m, 15, in, [](long t) { return t == 0 ? 1.0 : 0.0; });
    EXPECT_EQ(y[11], 1.0);

    // Disconnected: output 0, the line keeps its echoes and positions.
    m.Disconnect(P::kDelayInput1);
    y = Ticks(m, 100, in, [](long) { return 5.0; });
    for (double v : y)
        ASSERT_EQ(v, 0.0);
    // Reconnected: the echo due 5 ticks after the pause comes 5 ticks on.
    double& again = m.Connect(P::kDelayInput1);
    y = Ticks(m, 20, again, [](long) { return 0.0; });
    EXPECT_EQ(ImpulseDelay(y), 5);
    EXPECT_NEAR(y[6], 0.9, 1e-15);

    // A silent voice freezes the outputs and the line.
    double& adder = m.Connect(P::kAdderInput1);
    double& compare = m.Connect(P::kCompareInputA);
    m.SetParam(P::kAdderGain1, 1.0);
    adder = 0.3;
    compare = 1.0;
    Ticks(m, 3, again, [](long) { return 0.0; });
    const double held[] = {m.Output(kSignalMod, 0), m.Output(kSignalMod, 1), m.Output(kSignalGate, 0)};
    for (int t = 0; t < 50; ++t) {
        adder = -0.7;
        compare = -1.0;
        again = 1.0;
        m.Get().ControlTick(false);
    }
    EXPECT_EQ(m.Output(kSignalMod, 0), held[0]);
    EXPECT_EQ(m.Output(kSignalMod, 1), held[1]);
    EXPECT_EQ(m.Output(kSignalGate, 0), held[2]);
    // The third echo was due 2 ticks after the silence began; it comes 2
    // ticks after it ends, as if no time had passed.
    y = Ticks(m, 12, again, [](long) { return 0.0; });
    for (std::size_t t = 0; t < y.size(); ++t)
        EXPECT_NEAR(y[t], t == 3 ? 0.9 * 0.9 * 0.9 : 0.0, 1e-15) << t;
}

TEST(ModDelay, AdderAndComparators)
{
    ModuleTestHost m(kTypeModDelay);
    EXPECT_EQ(m.Output(kSignalMod, 1), 0.0);
    double& a1 = m.Connect(P::kAdderInput1);
    m.SetParam(P::kAdderGain1, 0.5);
    m.SetParam(P::kAdderGain2, 0.25);
    a1 = 0.8;
    m.Get().ControlTick(true);
    m.Get().ControlTick(true);
    EXPECT_DOUBLE_EQ(m.Output(kSignalMod, 1), 0.4) << "an unconnected input adds nothing";
    double& a2 = m.Connect(P::kAdderInput2);
    a2 = -2.0;
    m.Get().ControlTick(true);
    m.Get().ControlTick(true);
    EXPECT_DOUBLE_EQ(m.Output(kSignalMod, 1), -0.1);

    struct Case {
        double input, threshold, gate;
    };
    const Case cases[] = {{0.5, 0.0, 1},  {0.0, 0.0, 1},   {-0.01, 0.0, 0}, {0.3, 0.3, 1},
                          {0.29, 0.3, 0}, {-1.0, -1.0, 1}, {1.0, 1.0, 1},   {0.99, 1.0, 0}};
    for (const Case& c : cases) {
        ModuleTestHost g(kTypeModDelay);
        g.SetParam(P::kThresholdB, c.threshold);
        g.Connect(P::kCompareInputB) = c.input;
        g.Get().ControlTick(true);
        g.Get().ControlTick(true);
        EXPECT_EQ(g.Output(kSignalGate, 1), c.gate) << c.input << " against " << c.threshold;
        EXPECT_EQ(g.Output(kSignalGate, 0), 0.0) << "comparator A is unconnected";
    }

    // A sine: the gate is 1 on the positive half-wave, one rise per crossing;
    // LED "M2G A" follows the published gate.
    ModuleTestHost s(kTypeModDelay);
    double& x = s.Connect(P::kCompareInputA);
    tv::test::RecordingDisplay& leds = s.ShowPanel(2);
    int rises = 0;
    double last = 0.0;
    for (int t = 0; t < 1000; ++t) {
        x = std::sin(2.0 * 3.141592653589793 * (t + 0.5) / 200.0);
        s.Get().ControlTick(true);
        s.Get().UpdateDisplay();
        const double gate = s.Output(kSignalGate, 0);
        if (t > 0) {
            const double before = std::sin(2.0 * 3.141592653589793 * (t - 0.5) / 200.0);
            ASSERT_EQ(gate, before >= 0.0 ? 1.0 : 0.0) << t;
        }
        ASSERT_EQ(leds.hidden[0], gate < 1.0) << t;
        rises += gate > last;
        last = gate;
    }
    EXPECT_EQ(rises, 5);
}

TEST(ModDelay, ANonFiniteInputDoesNotStayInTheLine)
{
    ModuleTestHost m(kTypeModDelay);
    double& in = m.Connect(P::kDelayInput1);
    m.SetParam(P::kDelayTime, 7);
    m.SetParam(P::kFeedback, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> y = Ticks(m, 200, in, [&](long t) { return t == 3 ? nan : (t == 4 ? -inf : 0.5); });
    for (double v : y)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(y.back(), 10.0) << "the finite input still circulates";
}
