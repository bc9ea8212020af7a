// Seq. Switch (type 18) and Audio Switch (type 20): per-tick scripts of the
// full step machine (divider 3, loop off, reset and clock in one tick), the
// internal clock's period and its first clock after a reset, the clock LED,
// "Step Active", and the Audio Switch's 1 ms crossfade from the gain law.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/Module.h"
#include "framework/IParameter.h"
#include "modules/ModuleTestHost.h"
#include "modules/TickScript.h"
#include "modules/sequencers/AudioSwitch.h"
#include "modules/sequencers/SeqSwitch.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using tv::test::RunBlocks;
using tv::test::RunScript;

namespace {

using P = StepSwitch::Param;
using G = StepSwitch::Gate;

struct Row {
    double clock, reset;
    const char* pulses; // "C" Clock, "D" Clock Div, "L" Clock Link, "R" Reset, "S" Stop, "1".."8" the steps
    double value;       // the control output the tick computes
};

// A Seq. Switch with its clock and reset connected and input i reading
// 0.1 (i + 1), so the value names the step.
struct Switch {
    explicit Switch(int type = kTypeSeqSwitch) : m(type)
    {
        clock = &m.Connect(P::kClock);
        reset = &m.Connect(P::kReset);
        for (int i = 0; i < 8; ++i)
            m.Connect(P::kInput1 + i) = 0.1 * (i + 1);
    }
    template <std::size_t N>
    void Check(const Row (&rows)[N])
    {
        const auto seen = RunScript(
            m, N,
            [&](std::size_t t) {
                *clock = rows[t].clock;
                *reset = rows[t].reset;
            },
            kSignalMod, "A");
        for (std::size_t t = 0; t < N; ++t) {
            EXPECT_EQ(seen[t].pulses, rows[t].pulses) << "tick " << t;
            EXPECT_DOUBLE_EQ(seen[t].value, rows[t].value) << "tick " << t;
        }
    }
    ModuleTestHost m;
    double* clock;
    double* reset;
};

// Ticks at which a script without inputs set `letter`, over n ticks.
std::vector<int> TicksWith(ModuleTestHost& m, int n, char letter, int resetTick = -1, double* reset = nullptr)
{
    const auto seen = RunScript(m, static_cast<std::size_t>(n), [&](std::size_t t) {
        if (reset)
            *reset = static_cast<int>(t) == resetTick ? 1.0 : 0.0;
    });
    std::vector<int> ticks;
    for (int t = 0; t < n; ++t)
        if (seen[static_cast<std::size_t>(t)].pulses.find(letter) != std::string::npos)
            ticks.push_back(t);
    return ticks;
}

} // namespace

TEST(StepSwitch, DividerThreeStepsEveryThirdClock)
{
    Switch s;
    s.m.SetParam(P::kDivider, 2); // "3"
    // "Clock" at every clock, "Clock Div" at every step; a reset restarts the count.
    const Row rows[] = {
        {0, 1, "CDR1", 0.1}, {1, 0, "C", 0.1},    {0, 0, "", 0.1},  {1, 0, "C", 0.1}, {0, 0, "", 0.1},
        {1, 0, "CD2", 0.2},  {0, 0, "", 0.2},     {1, 0, "C", 0.2}, {0, 0, "", 0.2},  {1, 0, "C", 0.2},
        {0, 0, "", 0.2},     {1, 1, "CDR1", 0.1}, // reset and clock in one tick: only the reset acts
        {0, 0, "", 0.1},     {1, 0, "C", 0.1},    {0, 0, "", 0.1},  {1, 0, "C", 0.1}, {0, 0, "", 0.1},
        {1, 0, "CD2", 0.2},  {1, 0, "", 0.2}, // a held gate is no clock
    };
    s.Check(rows);
}

TEST(StepSwitch, LoopOnWrapsWithTheResetPulses)
{
    Switch s;
    s.m.SetParam(P::kDivider, 0);
    s.m.SetParam(P::kSteps, 3); // "4"
    const Row rows[] = {
        {0, 1, "CDR1", 0.1}, {1, 0, "CD2", 0.2}, {0, 0, "", 0.2},     {1, 0, "CD3", 0.3}, {0, 0, "", 0.3},
        {1, 0, "CD4", 0.4},  {0, 0, "", 0.4},    {1, 0, "CDR1", 0.1}, {0, 0, "", 0.1},    {2, 0, "CD2", 0.2},
    };
    s.Check(rows);
}

TEST(StepSwitch, LoopOffHoldsTheLastStepThenPassesTheStopInput)
{
    for (bool stopInput : {false, true}) {
        SCOPED_TRACE(stopInput ? "stop input" : "no stop input");
        Switch s;
        s.m.SetParam(P::kDivider, 0);
        s.m.SetParam(P::kSteps, 1); // "2"
        s.m.SetParam(P::kLoop, 0);
        if (stopInput)
            s.m.Connect(P::kStopInput) = -0.5;
        const double held = stopInput ? -0.5 : 0.2;
        const Row rows[] = {
            {0, 1, "CDR1", 0.1}, {1, 0, "CD2", 0.2}, {0, 0, "", 0.2},  {1, 0, "LS", held}, // the ending clock
            {0, 0, "", held},    {1, 0, "L", held},  {0, 0, "", held}, {3, 0, "L", held},
            {0, 1, "CDR1", 0.1}, {1, 0, "CD2", 0.2}, // a reset starts again at step 1
        };
        s.Check(rows);
    }
}

TEST(StepSwitch, InternalClockPeriodAndTheFirstClockAfterAReset)
{
    struct Case {
        double rate;   // Hz
        int divider;   // entry: a step every divider + 1 clocks
        int resetTick; // -1: none
        int ticks;
        int period; // floor(1000 / rate + 0.5)
    };
    const Case cases[] = {
        {100.0, 0, 25, 80, 10},
        {33.3, 0, 95, 200, 30},
        {5.5, 0, 400, 1000, 182},
        {5.5, 7, -1, 3000, 182}, // the defaults: a step every 8 x 182 ticks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, divider " << c.divider + 1);
        ModuleTestHost m(kTypeSeqSwitch);
        double& reset = m.Connect(P::kReset);
        m.SetParam(P::kRate, c.rate);
        m.SetParam(P::kDivider, c.divider);
        // The first clock comes at the tick after the first reload (tick 1),
        // then every period; after a reset period + 1 ticks later.
        std::vector<int> clocks, steps;
        for (int t = 1; c.resetTick < 0 || t < c.resetTick; t += c.period) {
            if (t >= c.ticks)
                break;
            clocks.push_back(t);
        }
        if (c.resetTick >= 0) {
            clocks.push_back(c.resetTick); // the reset pulses "Clock" too
            for (int t = c.resetTick + c.period + 1; t < c.ticks; t += c.period)
                clocks.push_back(t);
        }
        for (std::size_t i = 0; i < clocks.size(); ++i)
            if (c.divider == 0 || (i + 1) % static_cast<std::size_t>(c.divider + 1) == 0)
                steps.push_back(clocks[i]);
        const auto seen = RunScript(m, static_cast<std::size_t>(c.ticks),
                                    [&](std::size_t t) { reset = static_cast<int>(t) == c.resetTick ? 1.0 : 0.0; });
        std::vector<int> seenClocks, seenSteps;
        for (int t = 0; t < c.ticks; ++t) {
            const std::string& p = seen[static_cast<std::size_t>(t)].pulses;
            if (p.find('C') != std::string::npos)
                seenClocks.push_back(t);
            if (p.find('D') != std::string::npos)
                seenSteps.push_back(t);
        }
        EXPECT_EQ(seenClocks, clocks);
        EXPECT_EQ(seenSteps, steps);
    }
}

TEST(StepSwitch, RateChangeKeepsTheProportionOfThePeriodRun)
{
    struct Case {
        double from, to; // Hz: 100 ticks, then the new period
        int firstClock;  // after the change: trunc(new / 100 x 49) + 1
    };
    const Case cases[] = {{10.0, 5.0, 99}, {10.0, 20.0, 25}, {10.0, 1.0, 491}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ModuleTestHost m(kTypeSeqSwitch);
        m.SetParam(P::kDivider, 0);
        m.SetParam(P::kRate, c.from);
        // Clocks at ticks 1 and 101; after tick 150 the counter is 49 of 100.
        EXPECT_EQ(TicksWith(m, 150, 'C'), (std::vector<int>{1, 101}));
        m.SetParam(P::kRate, c.to); // the change itself makes no clock
        const std::vector<int> clocks = TicksWith(m, c.firstClock + 1, 'C');
        EXPECT_EQ(clocks, (std::vector<int>{c.firstClock}));
    }
}

TEST(StepSwitch, ClockLed)
{
    ModuleTestHost m(kTypeSeqSwitch);
    StepSwitch& sw = static_cast<StepSwitch&>(m.Get());
    tv::test::RecordingDisplay& leds = m.ShowPanel(StepSwitch::kDisplayCount);
    const auto clockLit = [&] {
        sw.UpdateDisplay();
        return !leds.hidden[StepSwitch::kLedClock];
    };
    // Internal clock: lit for the first half of every period.
    m.SetParam(P::kRate, 100.0);
    int lit = 0;
    for (int t = 0; t < 200; ++t) {
        RunBlocks(m, 1);
        lit += clockLit();
    }
    EXPECT_EQ(lit, 100);

    // External clock: each step holds the LED for 125 ticks of a 250-tick period.
    double& clock = m.Connect(P::kClock);
    m.SetParam(P::kDivider, 0);
    clock = 1.0;
    RunBlocks(m, 1);
    lit = 0;
    for (int t = 0; t < 200; ++t) {
        lit += clockLit();
        RunBlocks(m, 1);
    }
    EXPECT_EQ(lit, 125);
    // The period stays 250: disconnected, the internal clock runs at 4 Hz
    // from its next reload (the disconnection itself makes no clock). The
    // counter was left at 49 by the 200th tick after the step.
    m.Disconnect(P::kClock);
    const std::vector<int> clocks = TicksWith(m, 600, 'C');
    EXPECT_EQ(clocks, (std::vector<int>{50, 300, 550}));

    // Step LEDs follow the step; LED 8 is the clock's.
    clockLit();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(leds.hidden[static_cast<std::size_t>(i)], i != sw.CurrentStep()) << i;
}

TEST(StepSwitch, StepActiveIsSeenInTheSameBlock)
{
    ModuleTestHost m(kTypeSeqSwitch);
    double& clock = m.Connect(P::kClock);
    double& reset = m.Connect(P::kReset);
    m.Connect(P::kInput1) = 0.25;
    m.Connect(P::kInput1 + 2) = 0.75; // step 2's input stays unconnected
    m.SetParam(P::kDivider, 0);
    const auto active = [&] { return m.Output(kSignalGate, G::kGateStepActive); };
    struct Step {
        double clock, reset;
        double activeInBlock; // set straight to the published output by the tick
        double output;        // the switch's value one block later
    };
    const Step script[] = {
        {0, 1, 1.0, 0.25}, {0, 0, 0.0, 0.25}, {1, 0, 0.0, 0.0}, // an unconnected input gives 0
        {0, 0, 0.0, 0.0},  {1, 0, 1.0, 0.75}, {0, 0, 0.0, 0.75},
    };
    for (const Step& s : script) {
        clock = s.clock;
        reset = s.reset;
        m.Step(); // the tick
        EXPECT_EQ(active(), s.activeInBlock);
        for (int k = 1; k < m.BlockLength(); ++k)
            m.Step();
        EXPECT_EQ(active(), s.activeInBlock) << "for the whole block";
    }
    RunBlocks(m, 1);
    EXPECT_DOUBLE_EQ(m.Output(kSignalMod), 0.75);
}

TEST(AudioSwitch, CrossfadesInOneMillisecond)
{
    // The gain law, simulated here sample by sample from the rule: a
    // selected input below 1 gains a ramp, an unselected one at 0 or above
    // loses one, one below 0 is skipped.
    for (double rate : {48000.0, 44100.0}) {
        SCOPED_TRACE(rate);
        ModuleTestHost m(kTypeAudioSwitch, rate);
        double& clock = m.Connect(P::kClock);
        const double inputs[3] = {0.5, 2.0, -1.0};
        for (int i = 0; i < 3; ++i)
            m.Connect(P::kInput1 + i) = inputs[i];
        m.SetParam(P::kDivider, 0);
        m.SetParam(P::kSteps, 2); // "3"
        const double ramp = 1000.0 / rate;
        const long L = m.BlockLength();
        double gains[3] = {0.0, 0.0, 0.0}; // start at zero: a new switch fades its first input in
        int step = 0;
        double expected = 0.0;
        const int clockTicks[] = {3, 6, 7, 12}; // two steps a tick apart, then a wrap
        AudioSwitch& sw = static_cast<AudioSwitch&>(m.Get());
        for (int t = 0; t < 16; ++t) {
            bool rises = false;
            for (int c : clockTicks)
                rises = rises || c == t;
            if (rises)
                clock += 1.0; // a count, so that ticks 6 and 7 both rise
            if (rises)
                step = (step + 1) % 3;
            for (long k = 0; k < L; ++k) {
                m.Step();
                ASSERT_NEAR(m.Output(kSignalAudio), expected, 1e-12) << "tick " << t << " sample " << k;
                double sum = 0.0;
                for (int i = 0; i < 3; ++i) {
                    if (i == step) {
                        if (gains[i] < 1.0)
                            gains[i] += ramp;
                    } else if (gains[i] >= 0.0) {
                        gains[i] -= ramp;
                    } else {
                        continue;
                    }
                    sum += gains[i] * inputs[i];
                }
                expected = sum;
            }
            if (t == 5) { // three blocks after the first step: settled
                EXPECT_GE(sw.Gain(1), 1.0);
                EXPECT_LT(sw.Gain(1), 1.0 + ramp + 1e-12);
                EXPECT_LT(sw.Gain(0), 0.0) << "faded out and skipped";
            }
        }
    }
}

TEST(AudioSwitch, NewInputReachesFullGainInOneMillisecond)
{
    // At 48 kHz the ramp is 1/48 per sample. An input that is not selected
    // rests one ramp below 0 (the step that took it below 0 still counted),
    // so the new input passes 1 with its 49th ramp.
    ModuleTestHost m(kTypeAudioSwitch, 48000.0);
    double& clock = m.Connect(P::kClock);
    m.Connect(P::kInput1) = 1.0;
    m.Connect(P::kInput1 + 1) = 1.0;
    m.SetParam(P::kDivider, 0);
    RunBlocks(m, 3);
    AudioSwitch& sw = static_cast<AudioSwitch&>(m.Get());
    const double ramp = 1.0 / 48.0;
    EXPECT_NEAR(sw.Gain(1), -ramp, 1e-12);
    const double oldGain = sw.Gain(0);
    EXPECT_GE(oldGain, 1.0);
    clock = 1.0; // the step to input 2 at the next tick
    for (int k = 1; k <= 48; ++k) {
        m.Step();
        ASSERT_NEAR(sw.Gain(1), -ramp + k * ramp, 1e-12) << k;
        ASSERT_NEAR(sw.Gain(0), oldGain - k * ramp, 1e-12) << k;
    }
    m.Step();
    EXPECT_NEAR(sw.Gain(1), 1.0, 1e-12);
    m.Step();
    EXPECT_LT(sw.Gain(0), 0.0) << "faded out";
    EXPECT_NEAR(sw.Gain(1), 1.0, 1e-12) << "full gain holds";
}

TEST(AudioSwitch, StopInputTakesOverAtOnce)
{
    ModuleTestHost m(kTypeAudioSwitch, 48000.0);
    double& clock = m.Connect(P::kClock);
    m.Connect(P::kStopInput) = -0.3;
    m.Connect(P::kInput1) = 1.0;
    m.SetParam(P::kDivider, 0);
    m.SetParam(P::kSteps, 0); // "1"
    m.SetParam(P::kLoop, 0);
    RunBlocks(m, 3);
    EXPECT_NEAR(m.Output(kSignalAudio), 1.0, 1e-12);
    clock = 1.0; // ends the sequence
    m.Step();
    m.Step(); // the first value computed after the ending tick
    EXPECT_EQ(m.Output(kSignalAudio), -0.3) << "no crossfade";
}

TEST(StepSwitch, PortsAndParameters)
{
    for (int type : {kTypeSeqSwitch, kTypeAudioSwitch}) {
        SCOPED_TRACE(type);
        ModuleTestHost m(type);
        const ModuleDescriptor& d = m.Descriptor();
        const int kind = type == kTypeSeqSwitch ? kSignalMod : kSignalAudio;
        EXPECT_EQ(d.GetInputCount(kind), 9);
        EXPECT_EQ(d.GetOutputCount(kind), 1);
        EXPECT_EQ(d.gateInputs, 2);
        EXPECT_EQ(d.gateOutputs, 14);
        EXPECT_EQ(d.paramsUsed, 15);
        EXPECT_FALSE(d.audioClass);
        EXPECT_EQ(d.GetPortParams(kind), (std::vector<int>{5, 7, 8, 9, 10, 11, 12, 13, 14}));
        EXPECT_STREQ(d.gateLetters, "CDLRSA12345678");
        EXPECT_STREQ(d.gateOutputNames[5], "Step Active");
        const IParameter& rate = m.Record(P::kRate);
        EXPECT_EQ(rate.GetDefault(), 5.5);
        EXPECT_EQ(rate.GetMin(), 0.001);
        EXPECT_EQ(rate.GetMax(), 100.0);
        EXPECT_EQ(rate.GetShape(), 4.0);
        EXPECT_EQ(rate.GetPrecision(), 2);
        EXPECT_EQ(m.Record(P::kDivider).GetDefault(), 7.0);
        EXPECT_STREQ(m.Record(P::kDivider).DisplayTextForValue(2), "3");
        EXPECT_EQ(m.Record(P::kSteps).GetDefault(), 7.0);
        EXPECT_EQ(m.Record(P::kLoop).GetDefault(), 1.0);
    }
}
