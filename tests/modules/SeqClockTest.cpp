// Seq. Clock (type 48): the run gate and run switch of the internal clock,
// the clock LED, the gate switches toggled by their gates, the join sum and
// the comparators, in per-tick scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Module.h"
#include "modules/ModuleTestHost.h"
#include "modules/TickScript.h"
#include "modules/sequencers/SeqClock.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using tv::test::RunBlocks;
using tv::test::RunScript;

namespace {

using P = SeqClock::Param;
using G = SeqClock::Gate;

// Ticks whose pulses contain "C" (Clock) in a script.
std::vector<int> ClockTicks(const std::vector<tv::test::TickRecord>& seen)
{
    std::vector<int> ticks;
    for (std::size_t t = 0; t < seen.size(); ++t)
        if (seen[t].pulses.find('C') != std::string::npos)
            ticks.push_back(static_cast<int>(t));
    return ticks;
}

} // namespace

TEST(SeqClock, RunGateStartsAndStopsTheClock)
{
    struct Case {
        double rate;
        int rise, fall;          // run gate ticks
        std::vector<int> clocks; // the first tick the gate starts, then every period until it falls
    };
    const std::vector<Case> cases = {
        {10.0, 0, 350, {0, 100, 200, 300}},
        {5.5, 10, 600, {10, 192, 374, 556}},
        {100.0, 3, 35, {3, 13, 23, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ModuleTestHost m(kTypeSeqClock);
        double& run = m.Connect(P::kRunGate);
        m.SetParam(P::kRate, c.rate);
        const auto seen = RunScript(m, static_cast<std::size_t>(c.fall + 500), [&](std::size_t t) {
            run = static_cast<int>(t) >= c.rise && static_cast<int>(t) < c.fall ? 1.0 : 0.0;
        });
        EXPECT_EQ(ClockTicks(seen), c.clocks);
    }
}

TEST(SeqClock, RunSwitchClocksAtTheNextTickAndLightsTheLed)
{
    ModuleTestHost m(kTypeSeqClock);
    SeqClock& clk = static_cast<SeqClock&>(m.Get());
    tv::test::RecordingDisplay& leds = m.ShowPanel(SeqClock::kDisplayCount);
    m.SetParam(P::kRate, 10.0);
    RunBlocks(m, 7);
    m.SetParam(P::kRun, 1.0);
    std::vector<int> lit;
    const auto seen = RunScript(m, 250, [&](std::size_t) {
        clk.UpdateDisplay();
        lit.push_back(!leds.hidden[SeqClock::kLedClock]);
    });
    EXPECT_EQ(ClockTicks(seen), (std::vector<int>{0, 100, 200}));
    // Lit for the first 50 ticks of each period (read before each tick).
    for (int t = 1; t < 250; ++t)
        EXPECT_EQ(lit[static_cast<std::size_t>(t)], (t - 1) % 100 < 50) << t;
    EXPECT_FALSE(leds.hidden[SeqClock::kLedRun]);

    // Off stops the countdown where it is; on again clocks at the next tick.
    m.SetParam(P::kRun, 0.0);
    clk.UpdateDisplay();
    EXPECT_TRUE(leds.hidden[SeqClock::kLedRun]);
    EXPECT_TRUE(leds.hidden[SeqClock::kLedClock]);
    EXPECT_EQ(ClockTicks(RunScript(m, 300, [](std::size_t) {})), std::vector<int>{});
    m.SetParam(P::kRun, 1.0);
    EXPECT_EQ(ClockTicks(RunScript(m, 150, [](std::size_t) {})), (std::vector<int>{0, 100}));
}

TEST(SeqClock, GatesToggleTheFlagsApartFromTheParameters)
{
    ModuleTestHost m(kTypeSeqClock);
    SeqClock& clk = static_cast<SeqClock&>(m.Get());
    tv::test::RecordingDisplay& leds = m.ShowPanel(SeqClock::kDisplayCount);
    double& run = m.Connect(P::kRunGate);
    double& sw1 = m.Connect(P::kSwitch1Gate);
    double& in1 = m.Connect(P::kGateInput1);
    struct Row {
        double run, sw1, in1;
        bool running, on1;
        double out1; // "Switch 1" as the tick sets it
    };
    // The run switch stays off: the gate alone runs the clock (and its LED).
    const Row rows[] = {
        {1, 0, 0.5, true, false, 0.0},    {1, 1, 0.5, true, true, 0.5},   {1, 1, 2.0, true, true, 2.0},
        {0, 1, 3.0, false, true, 3.0},    {0, 0, 3.0, false, false, 0.0}, // a fall turns off
        {0, 1, 4.0, false, true, 4.0},    {0, 2, 5.0, false, true, 5.0},  // a count only turns on
        {0, 0.5, 5.0, false, false, 0.0},
    };
    for (const Row& r : rows) {
        run = r.run;
        sw1 = r.sw1;
        in1 = r.in1;
        RunBlocks(m, 1);
        EXPECT_EQ(clk.Running(), r.running);
        EXPECT_EQ(clk.Switch1On(), r.on1);
        clk.UpdateDisplay();
        EXPECT_EQ(leds.hidden[SeqClock::kLedRun], !r.running);
        EXPECT_EQ(leds.hidden[SeqClock::kLedSwitch1], !r.on1);
        RunBlocks(m, 1);
        EXPECT_EQ(m.Output(kSignalGate, G::kGateSwitch1), r.out1);
    }
    // A later parameter change sets the flag again.
    m.SetParam(P::kSwitch1, 1.0);
    EXPECT_TRUE(clk.Switch1On());
    m.SetParam(P::kRun, 1.0);
    EXPECT_TRUE(clk.Running());
}

TEST(SeqClock, JoinAddsAndComparatorsTurnValuesIntoGates)
{
    ModuleTestHost m(kTypeSeqClock);
    SeqClock& clk = static_cast<SeqClock&>(m.Get());
    tv::test::RecordingDisplay& leds = m.ShowPanel(SeqClock::kDisplayCount);
    double& j1 = m.Connect(P::kJoin1);
    double& j3 = m.Connect(P::kJoin3);
    double& a = m.Connect(P::kComparatorA);
    m.SetParam(P::kThresholdA, 0.5);
    struct Row {
        double j1, j3, a;
        double join, m2gA;
    };
    const Row rows[] = {
        {1, 1, 0.4, 2.0, 0.0}, // two gates rising together: a sum, not a maximum
        {1, 0, 0.5, 1.0, 1.0}, {1, 1, 0.9, 2.0, 1.0}, {0, 0, 0.49, 0.0, 0.0}, {0, 3, 0.6, 3.0, 1.0},
    };
    for (const Row& r : rows) {
        j1 = r.j1;
        j3 = r.j3;
        a = r.a;
        RunBlocks(m, 1);
        clk.UpdateDisplay(); // the LED shows the value the tick set
        EXPECT_EQ(leds.hidden[SeqClock::kLedM2GA], r.m2gA < 0.5) << r.a;
        EXPECT_TRUE(leds.hidden[SeqClock::kLedM2GB]) << "unconnected";
        RunBlocks(m, 1);
        EXPECT_EQ(m.Output(kSignalGate, G::kGateJoin), r.join);
        EXPECT_EQ(m.Output(kSignalGate, G::kGateM2GA), r.m2gA) << r.a;
        EXPECT_EQ(m.Output(kSignalGate, G::kGateM2GB), 0.0);
    }
}

TEST(SeqClock, Ports)
{
    ModuleTestHost m(kTypeSeqClock);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.paramsUsed, 16);
    EXPECT_EQ(d.gateInputs, 8);
    EXPECT_EQ(d.modInputs, 2);
    EXPECT_EQ(d.GetPortParams(kSignalGate), (std::vector<int>{2, 3, 5, 6, 8, 9, 10, 11}));
    EXPECT_STREQ(d.gateLetters, "CSsJAB");
    EXPECT_STREQ(d.gateOutputNames[4], "M2G A");
    EXPECT_EQ(m.Record(P::kRun).GetDefault(), 0.0);
    EXPECT_EQ(m.Record(P::kThresholdB).GetMin(), -1.0);
    EXPECT_EQ(m.Record(P::kThresholdB).GetPrecision(), 2);
}
