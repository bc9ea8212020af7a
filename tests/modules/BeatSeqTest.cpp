// Beat Seq. (type 23): per-tick scripts of the four line masks over sixteen
// steps, a shortened loop, the end without loop (the last step's lines fire
// again), the divider, pattern edits and the step LEDs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Module.h"
#include "framework/IParameter.h"
#include "modules/ModuleTestHost.h"
#include "modules/TickScript.h"
#include "modules/sequencers/BeatSeq.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using tv::test::RunBlocks;
using tv::test::RunScript;

namespace {

using P = BeatSeq::Param;

struct Row {
    double clock, reset;
    const char* pulses; // "C" Clock, "D" Clock Div, "L" Clock Link, "R" Reset, "S" Stop, "a".."d" lines A..D
};

struct Beat {
    Beat() : m(kTypeBeatSeq)
    {
        clock = &m.Connect(P::kClock);
        reset = &m.Connect(P::kReset);
    }
    template <std::size_t N>
    void Check(const Row (&rows)[N])
    {
        const auto seen = RunScript(m, N, [&](std::size_t t) {
            *clock = rows[t].clock;
            *reset = rows[t].reset;
        });
        for (std::size_t t = 0; t < N; ++t)
            EXPECT_EQ(seen[t].pulses, rows[t].pulses) << "tick " << t;
    }
    ModuleTestHost m;
    double* clock;
    double* reset;
};

// The line letters of step s (0-based) from the masks: bit s of line l.
std::string Lines(const unsigned (&masks)[4], int s)
{
    std::string letters;
    for (int l = 0; l < 4; ++l)
        if ((masks[l] >> s) & 1u)
            letters += static_cast<char>('a' + l);
    return letters;
}

} // namespace

TEST(BeatSeq, MasksPulseTheirLinesAtTheirSteps)
{
    // A: steps 1, 5, 9, 13; B: steps 1 and 16; C: steps 5..8; D: 65536, bit 16 only: never.
    const unsigned masks[4] = {1 + 16 + 256 + 4096, 0x8001, 0x00F0, 65536};
    Beat b;
    for (int l = 0; l < 4; ++l)
        b.m.SetParam(P::kPatternA + l, masks[l]);
    // A reset, then a clock rise every other tick for 20 clocks (a wrap after 16).
    const int clocks = 20;
    std::vector<double> clock(2 * clocks + 1, 0.0), reset(clock.size(), 0.0);
    std::vector<std::string> expected(clock.size());
    reset[0] = 1.0;
    expected[0] = "CDR" + Lines(masks, 0);
    for (int k = 1; k <= clocks; ++k) {
        const std::size_t t = static_cast<std::size_t>(2 * k - 1);
        clock[t] = 1.0;
        const int step = k % 16;
        expected[t] = (step == 0 ? "CDR" : "CD") + Lines(masks, step);
    }
    const auto seen = RunScript(b.m, clock.size(), [&](std::size_t t) {
        *b.clock = clock[t];
        *b.reset = reset[t];
    });
    for (std::size_t t = 0; t < clock.size(); ++t)
        EXPECT_EQ(seen[t].pulses, expected[t]) << "tick " << t;
    // Line A: steps 1, 5, 9 and 13 of each round.
    int lineA = 0;
    for (const auto& r : seen)
        lineA += r.pulses.find('a') != std::string::npos;
    EXPECT_EQ(lineA, 4 + 2); // 21 steps: 1, 5, 9, 13, 1, 5
}

TEST(BeatSeq, ShortLoopNeverReachesLaterBits)
{
    Beat b;
    b.m.SetParam(P::kSteps, 3);             // "4"
    b.m.SetParam(P::kPatternA, 0xFFF0);     // steps 5..16 only
    b.m.SetParam(P::kPatternA + 1, 0x000F); // steps 1..4
    const Row rows[] = {
        {0, 1, "CDRb"}, {1, 0, "CDb"}, {2, 0, "CDb"}, {3, 0, "CDb"},  {4, 0, "CDRb"},
        {5, 0, "CDb"},  {6, 0, "CDb"}, {7, 0, "CDb"}, {8, 0, "CDRb"},
    };
    b.Check(rows);
}

TEST(BeatSeq, LoopOffFiresTheLastStepsLinesAgain)
{
    Beat b;
    b.m.SetParam(P::kSteps, 3); // "4"
    b.m.SetParam(P::kLoop, 0);
    b.m.SetParam(P::kDivider, 1);           // "2": a step every second clock
    b.m.SetParam(P::kPatternA, 0x0008);     // step 4
    b.m.SetParam(P::kPatternA + 1, 0x0001); // step 1
    const Row rows[] = {
        {0, 1, "CDRb"}, {1, 0, "C"},  {0, 0, ""},     {1, 0, "CD"},  {0, 0, ""}, {1, 0, "C"},
        {0, 0, ""},     {1, 0, "CD"}, {0, 0, ""},     {1, 0, "C"},   {0, 0, ""}, {1, 0, "CDa"}, // step 4
        {0, 0, ""},     {1, 0, "C"},  {0, 0, ""},     {1, 0, "LSa"}, // the ending divided clock
        {0, 0, ""},     {1, 0, "L"},  {0, 0, ""},     {1, 0, "La"},  // every later divided clock: the lines again
        {0, 0, ""},     {1, 0, "L"},  {1, 1, "CDRb"},                // reset and clock in one tick: the reset
        {0, 0, ""},     {1, 0, "C"},  {0, 0, ""},     {1, 0, "CD"},
    };
    b.Check(rows);
}

TEST(BeatSeq, DividerFourStepsEveryFourthClock)
{
    Beat b;
    b.m.SetParam(P::kDivider, 3); // "4"
    b.m.SetParam(P::kPatternA, 0xFFFF);
    const auto seen = RunScript(b.m, 33, [&](std::size_t t) {
        *b.reset = t == 0 ? 1.0 : 0.0;
        *b.clock = t > 0 && t % 2 == 0 ? 1.0 : 0.0;
    });
    // 16 clocks after the reset: "Clock" at each, "Clock Div" and line A at every fourth.
    int clocks = 0, steps = 0, lineA = 0;
    for (std::size_t t = 1; t < seen.size(); ++t) {
        clocks += seen[t].pulses.find('C') != std::string::npos;
        steps += seen[t].pulses.find('D') != std::string::npos;
        lineA += seen[t].pulses.find('a') != std::string::npos;
        if (seen[t].pulses.find('D') != std::string::npos) {
            EXPECT_EQ(t % 8, 0u) << t; // the 4th, 8th, ... clock rise
        }
    }
    EXPECT_EQ(clocks, 16);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(lineA, 4);
}

TEST(BeatSeq, PatternEditsTakeEffectAtTheNextStep)
{
    Beat b;
    const Row before[] = {{0, 1, "CDR"}, {1, 0, "CD"}};
    b.Check(before);
    b.m.SetParam(P::kPatternA + 2, 0x0006); // steps 2 and 3: step 2 is current, not repeated
    const Row after[] = {{1, 0, ""}, {0, 0, ""}, {1, 0, "CDc"}, {0, 0, ""}, {1, 0, "CD"}};
    b.Check(after);
}

TEST(BeatSeq, StepLedsAndParameters)
{
    Beat b;
    BeatSeq& seq = static_cast<BeatSeq&>(b.m.Get());
    tv::test::RecordingDisplay& leds = b.m.ShowPanel(16);
    for (double c : {1.0, 0.0, 1.0, 0.0, 1.0}) {
        *b.clock = c;
        RunBlocks(b.m, 1);
    }
    seq.UpdateDisplay();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(leds.hidden[static_cast<std::size_t>(i)], i != 3) << i;

    const ModuleDescriptor& d = b.m.Descriptor();
    EXPECT_EQ(d.paramsUsed, 9);
    EXPECT_STREQ(d.gateLetters, "CDLRSabcd");
    EXPECT_STREQ(d.gateOutputNames[8], "Line D");
    const IParameter& pattern = b.m.Record(P::kPatternA);
    EXPECT_EQ(pattern.GetType(), IParameter::kTypeInt);
    EXPECT_EQ(pattern.GetMax(), 65536.0);
    EXPECT_DOUBLE_EQ(pattern.ParamNormalized(4096.0), 4096.0 / 65536.0);
    EXPECT_EQ(b.m.Record(P::kDivider).GetDefault(), 0.0);
    EXPECT_STREQ(b.m.Record(P::kSteps).DisplayTextForValue(15), "16");
    EXPECT_EQ(b.m.Record(P::kSteps).GetDefault(), 15.0);
}
