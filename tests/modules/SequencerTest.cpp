// Sequencer (type 17): per-tick scripts of the step machine in its sequencer
// form (loop, end without loop, reset and clock in the same tick, the first
// clock after a reset), the stop input, the step values and the step LEDs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/Module.h"
#include "framework/IParameter.h"
#include "modules/ModuleRegistry.h"
#include "modules/ModuleTestHost.h"
#include "modules/TickScript.h"
#include "modules/sequencers/AudioSwitch.h"
#include "modules/sequencers/Sequencer.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using tv::test::RunBlocks;
using tv::test::RunScript;

namespace {

using P = Sequencer::Param;

struct Row {
    double clock, reset;
    const char* pulses; // "C" Clock, "L" Clock Link, "R" Reset, "S" Stop, "1".."8" the step gates
    double value;       // the control output the tick computes
};

// Step values 0.1 .. 0.8, so the value names the step.
void SetValues(ModuleTestHost& m)
{
    for (int i = 0; i < 8; ++i)
        m.SetParam(P::kValue1 + i, 0.1 * (i + 1));
}

template <std::size_t N>
void Check(ModuleTestHost& m, double& clock, double& reset, const Row (&rows)[N])
{
    const auto seen = RunScript(
        m, N,
        [&](std::size_t t) {
            clock = rows[t].clock;
            reset = rows[t].reset;
        },
        kSignalMod);
    for (std::size_t t = 0; t < N; ++t) {
        EXPECT_EQ(seen[t].pulses, rows[t].pulses) << "tick " << t;
        EXPECT_DOUBLE_EQ(seen[t].value, rows[t].value) << "tick " << t;
    }
}

} // namespace

TEST(Sequencer, LoopsThroughItsSteps)
{
    ModuleTestHost m(kTypeSequencer);
    double& clock = m.Connect(P::kClock);
    double& reset = m.Connect(P::kReset);
    SetValues(m);
    m.SetParam(P::kSteps, 3); // "4"
    // A new instance stands at step 1: its first clock moves to step 2.
    const Row rows[] = {
        {0, 0, "", 0.1},   {1, 0, "C2", 0.2},  {0, 0, "", 0.2},   {1, 0, "C3", 0.3},
        {0, 0, "", 0.3},   {1, 0, "C4", 0.4},  {0, 0, "", 0.4},   {1, 0, "CR1", 0.1}, // the wrap pulses like a reset
        {2, 0, "C2", 0.2}, {2, 0, "", 0.2},    {3, 0, "C3", 0.3}, // a rise is any increase: a note count steps
        {0, 0, "", 0.3},   {0, 1, "CR1", 0.1}, {1, 0, "C2", 0.2}, // the first clock after a reset
    };
    Check(m, clock, reset, rows);
}

TEST(Sequencer, LoopOffHoldsTheLastStep)
{
    for (bool stopInput : {false, true}) {
        SCOPED_TRACE(stopInput ? "stop input" : "no stop input");
        ModuleTestHost m(kTypeSequencer);
        double& clock = m.Connect(P::kClock);
        double& reset = m.Connect(P::kReset);
        SetValues(m);
        m.SetParam(P::kSteps, 2); // "3"
        m.SetParam(P::kLoop, 0);
        if (stopInput)
            m.Connect(P::kStopInput) = -0.5;
        const double held = stopInput ? -0.5 : 0.3;
        const Row rows[] = {
            {0, 1, "CR1", 0.1}, {1, 0, "C2", 0.2},  {0, 0, "", 0.2},
            {1, 0, "C3", 0.3},  {0, 0, "", 0.3},    {1, 0, "LS", held}, // the ending clock: Clock Link and Stop once
            {0, 0, "", held},   {1, 0, "L", held},  {1, 0, "", held},   // a held gate steps once only
            {0, 0, "", held},   {1, 1, "CR1", 0.1}, // reset and clock in one tick: only the reset acts
            {0, 0, "", 0.1},    {1, 0, "C2", 0.2},
        };
        Check(m, clock, reset, rows);
    }
}

TEST(Sequencer, WithoutAClockNothingSteps)
{
    ModuleTestHost m(kTypeSequencer);
    double& reset = m.Connect(P::kReset);
    double unusedClock = 0.0;
    SetValues(m);
    const Row rows[] = {{0, 0, "", 0.1}, {0, 0, "", 0.1}, {0, 1, "CR1", 0.1}, {0, 0, "", 0.1}};
    Check(m, unusedClock, reset, rows);
}

TEST(Sequencer, ShortenedStepsActAtTheNextClock)
{
    ModuleTestHost m(kTypeSequencer);
    double& clock = m.Connect(P::kClock);
    double& reset = m.Connect(P::kReset);
    SetValues(m);
    const Row toStep6[] = {{0, 1, "CR1", 0.1}, {1, 0, "C2", 0.2}, {0, 0, "", 0.2}, {1, 0, "C3", 0.3},
                           {0, 0, "", 0.3},    {1, 0, "C4", 0.4}, {0, 0, "", 0.4}, {1, 0, "C5", 0.5},
                           {0, 0, "", 0.5},    {1, 0, "C6", 0.6}, {0, 0, "", 0.6}};
    Check(m, clock, reset, toStep6);
    m.SetParam(P::kSteps, 2); // "3": step 6 stays until the next clock, which loops
    const Row after[] = {{0, 0, "", 0.6}, {1, 0, "CR1", 0.1}, {0, 0, "", 0.1}, {1, 0, "C2", 0.2}};
    Check(m, clock, reset, after);
    m.SetParam(P::kLoop, 0);
    const Row ended[] = {{0, 0, "", 0.2}, {1, 0, "C3", 0.3}, {0, 0, "", 0.3}, {1, 0, "LS", 0.3}};
    Check(m, clock, reset, ended);
}

TEST(Sequencer, KnobChangesTheOutputAtOnceAndShowsTimesTwelve)
{
    ModuleTestHost m(kTypeSequencer);
    RunBlocks(m, 2);
    EXPECT_EQ(m.Output(kSignalMod), 0.0);
    m.SetParam(P::kValue1, 1.0 / 12.0);
    RunBlocks(m, 2);
    EXPECT_DOUBLE_EQ(m.Output(kSignalMod), 1.0 / 12.0) << "the value itself, not its display";

    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{1.0 / 12.0, "1.00"}, {-1.0, "-12.00"}, {0.5, "6.00"}, {1.0 / 12000.0, "0.00"}};
    IParameter& p = m.Record(P::kValue1);
    EXPECT_DOUBLE_EQ(p.GetStep(), 1.0 / 12000.0);
    for (const Case& c : cases) {
        char text[IParameter::kDisplayBufferLength] = {};
        p.ParamDisplayText(c.value, false, text, true);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(Sequencer, StepLedsFollowTheStep)
{
    ModuleTestHost m(kTypeSequencer);
    double& clock = m.Connect(P::kClock);
    double& reset = m.Connect(P::kReset);
    Sequencer& seq = static_cast<Sequencer&>(m.Get());
    tv::test::RecordingDisplay& leds = m.ShowPanel(8);
    const auto shown = [&] {
        std::string s;
        for (int i = 0; i < 8; ++i)
            s += leds.hidden[static_cast<std::size_t>(i)] ? '.' : '*';
        return s;
    };
    seq.UpdateDisplay();
    EXPECT_EQ(shown(), "*.......");
    for (double c : {1.0, 0.0, 1.0, 0.0}) {
        clock = c;
        RunBlocks(m, 1);
    }
    seq.UpdateDisplay();
    EXPECT_EQ(shown(), "..*.....");
    reset = 1.0;
    RunBlocks(m, 1);
    seq.UpdateDisplay();
    EXPECT_EQ(shown(), "*.......") << "step 1 after a reset";
    // Any other number of display controls is left alone.
    tv::test::RecordingDisplay& other = m.ShowPanel(9);
    clock = 1.0;
    RunBlocks(m, 1);
    seq.UpdateDisplay();
    for (bool h : other.hidden)
        EXPECT_FALSE(h);
}

TEST(Sequencer, Ports)
{
    ModuleTestHost m(kTypeSequencer);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.paramsUsed, 13);
    EXPECT_EQ(d.modOutputs, 1);
    EXPECT_EQ(d.gateOutputs, 12);
    EXPECT_STREQ(d.gateLetters, "CLRS12345678");
    EXPECT_STREQ(d.gateOutputNames[1], "Clock Link");
    EXPECT_STREQ(d.gateOutputNames[11], "Step 8");
    EXPECT_EQ(m.SelectorKind(P::kStopInput), kSignalMod);
    EXPECT_EQ(m.SelectorKind(P::kReset), kSignalGate);
    EXPECT_STREQ(m.Record(P::kSteps).DisplayTextForValue(7), "8");
    EXPECT_EQ(m.Record(P::kSteps).GetDefault(), 7.0);
    EXPECT_EQ(m.Record(P::kLoop).GetDefault(), 1.0);
}

TEST(SequencerFamily, FreshInstancesReadZero)
{
    // Every field read before the first control tick, the sample rate and the
    // parameters starts at zero: a new instance is silent and at step 1,
    // whatever its inputs hold (the Audio Switch's ramp and gains included).
    for (int type : {kTypeSequencer, kTypeSeqSwitch, kTypeAudioSwitch, kTypeGateTools, kTypeBeatSeq, kTypeDelayLine,
                     kTypeSeqClock, kTypeKeyGate, kTypeKeyMod, kTypeKeySignal}) {
        SCOPED_TRACE(type);
        ModuleTestHost m(type);
        for (double* feed : m.ConnectAll())
            *feed = 1.0;
        std::unique_ptr<Module> fresh(ModuleRegistry().Create(&m.Descriptor(), nullptr, &m));
        for (int selector : m.Descriptor().allPortParams) {
            if (selector >= 0)
                fresh->SetParam(static_cast<unsigned>(selector), m.Record(selector).Value());
            else
                fresh->SetExtraInput(
                    static_cast<unsigned>(selector + kParamsPerSlot),
                    m.Param(ExtraParamIndex(ModuleTestHost::kSlot, selector + kParamsPerSlot))->Value());
        }
        m.ShowPanel(16);
        fresh->UpdateDisplay();
        for (int n = 0; n < 10; ++n)
            fresh->ProcessSample();
        for (int kind : {kSignalAudio, kSignalMod, kSignalGate})
            for (int i = 0; i < m.Descriptor().GetOutputCount(kind); ++i)
                EXPECT_EQ(*fresh->PublishedValue(kind, i), 0.0) << "kind " << kind << " output " << i;
        if (type == kTypeAudioSwitch) {
            EXPECT_EQ(static_cast<AudioSwitch&>(*fresh).Gain(0), 0.0);
        }
    }
}
