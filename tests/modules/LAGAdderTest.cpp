// LAG/Adder (21): the lags' per-tick responses against the Audio EQ Cookbook
// low-pass, rate 1 holding or continuing a slope, running while not sounding,
// keeping the state across a disconnection, and the adders.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "modules/ModuleTestHost.h"
#include "modules/tools/LAGAdder.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

// The cookbook's low-pass (Q = 1/sqrt(2)) at w = (1 - rate)^6 pi/2, direct
// form I, one step per control tick.
struct CookbookLowPass {
    explicit CookbookLowPass(double rate)
    {
        const double w = std::pow(1.0 - rate, 6.0) * std::numbers::pi / 2.0;
        const double alpha = std::sin(w) / (2.0 / std::numbers::sqrt2);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 - std::cos(w)) / 2.0 / a0;
        b1 = (1.0 - std::cos(w)) / a0;
        b2 = b0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Step(double u)
    {
        const double y = b0 * u + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = u, y2 = y1, y1 = y;
        return y;
    }
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// One control block: its tick publishes the value the previous tick computed.
double Block(ModuleTestHost& m, int output)
{
    m.Run(m.BlockLength(), kSignalMod);
    return m.Output(kSignalMod, output);
}

} // namespace

TEST(LAGAdder, LagsFollowTheCookbookLowPass)
{
    for (double rate : {0.0, 0.3, 0.6, 0.9}) {
        for (int lag = 0; lag < 2; ++lag) {
            ModuleTestHost m(kTypeLAGAdder);
            const unsigned input = lag == 0 ? LAGAdder::kLagInputA : LAGAdder::kLagInputB;
            const unsigned rateParam = lag == 0 ? LAGAdder::kLagRateA : LAGAdder::kLagRateB;
            m.SetParam(rateParam, rate);
            double& u = m.Connect(input);
            CookbookLowPass ref(rate);
            double expected = 0.0; // the previous tick's value
            for (int k = 0; k < 60; ++k) {
                u = k < 30 ? 1.0 : -0.5 + 0.01 * k; // a step, then a ramp
                EXPECT_NEAR(Block(m, lag), expected, 1e-12) << "rate " << rate << " tick " << k;
                expected = ref.Step(u);
            }
        }
    }
}

TEST(LAGAdder, RateZeroFollowsAStepWithinAFewTicks)
{
    ModuleTestHost m(kTypeLAGAdder);
    m.Connect(LAGAdder::kLagInputA) = 1.0;
    Block(m, 0);
    std::vector<double> y;
    for (int k = 0; k < 8; ++k)
        y.push_back(Block(m, 0));
    EXPECT_GT(y[1], 0.8) << "most of the way in two ticks";
    for (int k = 5; k < 8; ++k)
        EXPECT_NEAR(y[k], 1.0, 0.005) << "settled after six ticks";
}

TEST(LAGAdder, RateOneHoldsOrContinuesTheSlope)
{
    // Settled at 1, then rate 1: the output stays whatever the input does.
    ModuleTestHost m(kTypeLAGAdder);
    double& u = m.Connect(LAGAdder::kLagInputA);
    u = 1.0;
    for (int k = 0; k < 80; ++k)
        Block(m, 0);
    m.SetParam(LAGAdder::kLagRateA, 1.0);
    u = -3.0;
    for (int k = 0; k < 20; ++k)
        EXPECT_NEAR(Block(m, 0), 1.0, 1e-9) << k;

    // Following a ramp of 0.01 per tick, then rate 1: the last slope goes on.
    ModuleTestHost r(kTypeLAGAdder);
    double& v = r.Connect(LAGAdder::kLagInputA);
    for (int k = 0; k < 40; ++k) {
        v = 0.01 * k;
        Block(r, 0);
    }
    r.SetParam(LAGAdder::kLagRateA, 1.0);
    v = 0.0;
    std::vector<double> z;
    for (int k = 0; k < 12; ++k)
        z.push_back(Block(r, 0)); // z[0] was computed before the change
    const double slope = z[1] - z[0];
    EXPECT_NEAR(slope, 0.01, 1e-4);
    for (std::size_t k = 1; k + 1 < z.size(); ++k)
        EXPECT_NEAR(z[k + 1] - z[k], slope, 1e-12) << k;
}

TEST(LAGAdder, RunsWhileNotSoundingAndKeepsItsStateWhenDisconnected)
{
    ModuleTestHost m(kTypeLAGAdder);
    m.SetParam(LAGAdder::kLagRateB, 0.5);
    double& u = m.Connect(LAGAdder::kLagInputB);
    u = 1.0;
    m.SetSounding(false);
    CookbookLowPass ref(0.5);
    double expected = 0.0;
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(Block(m, 1), expected, 1e-12) << "not sounding, tick " << k;
        expected = ref.Step(u);
    }
    m.Disconnect(LAGAdder::kLagInputB);
    Block(m, 1); // publishes the last value computed while connected
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(Block(m, 1), 0.0) << "disconnected";
    m.SetParam(LAGAdder::kLagInputB, 1.0); // the same feed again
    Block(m, 1);
    for (int k = 0; k < 5; ++k) {
        expected = ref.Step(u);
        EXPECT_NEAR(Block(m, 1), expected, 1e-12) << "resumes from its state, tick " << k;
    }
}

TEST(LAGAdder, Adders)
{
    struct Case {
        const char* what;
        bool connect1, connect2;
        double x1, level1, x2, level2;
        double expected;
    };
    const Case cases[] = {
        {"both", true, true, 0.5, 0.4, -0.25, 1.0, 0.2 - 0.25},
        {"input 1 only", true, false, 0.5, -1.0, 0.0, 1.0, -0.5},
        {"input 2 only", false, true, 0.0, 1.0, 0.8, 0.5, 0.4},
        {"none", false, false, 0.0, 1.0, 0.0, 1.0, 0.0},
        {"default levels 0", true, true, 0.5, 0.0, 0.5, 0.0, 0.0},
    };
    struct Adder {
        int output;
        unsigned in1, level1, in2, level2;
    };
    const Adder adders[] = {
        {2, LAGAdder::kInputC1, LAGAdder::kLevelC1, LAGAdder::kInputC2, LAGAdder::kLevelC2},
        {3, LAGAdder::kInputD1, LAGAdder::kLevelD1, LAGAdder::kInputD2, LAGAdder::kLevelD2},
    };
    for (const Adder& a : adders) {
        for (const Case& c : cases) {
            ModuleTestHost m(kTypeLAGAdder);
            if (c.connect1)
                m.Connect(a.in1) = c.x1;
            if (c.connect2)
                m.Connect(a.in2) = c.x2;
            m.SetParam(a.level1, c.level1);
            m.SetParam(a.level2, c.level2);
            m.Run(2 * m.BlockLength(), kSignalMod);
            EXPECT_DOUBLE_EQ(m.Output(kSignalMod, a.output), c.expected) << c.what << ", output " << a.output;
        }
    }
}
