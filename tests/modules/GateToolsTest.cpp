// Gate Tools (type 22): per-tick scripts of the stretchers (length,
// retrigger, modulated and limited length, a frozen count), the dividers and
// the join.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/Module.h"
#include "modules/ModuleTestHost.h"
#include "modules/TickScript.h"
#include "modules/tools/GateTools.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using tv::test::RunScript;

namespace {

using P = GateTools::Param;
using G = GateTools::Gate;

// The ticks of a script whose output of `letter` is high ("A" Gate A, "B" Gate
// B, "C" and "D" the dividers, "E" the join).
std::vector<int> HighTicks(const std::vector<tv::test::TickRecord>& seen, char letter)
{
    std::vector<int> ticks;
    for (std::size_t t = 0; t < seen.size(); ++t)
        if (seen[t].pulses.find(letter) != std::string::npos)
            ticks.push_back(static_cast<int>(t));
    return ticks;
}

std::vector<int> Range(int from, int to) // from .. to - 1
{
    std::vector<int> v;
    for (int t = from; t < to; ++t)
        v.push_back(t);
    return v;
}

} // namespace

TEST(GateTools, StretcherHoldsForItsLengthPlusOneBlock)
{
    struct Case {
        const char* what;
        double length, depth; // seconds
        bool modulated;
        double mod;
        std::vector<int> rises; // ticks where the gate input steps up (it falls at the next tick)
        std::vector<int> high;  // ticks the stretched gate is set high
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"length 0: one block", 0.0, 0.0, false, 0.0, {2, 9}, {2, 9}},
        {"5 ms: six blocks", 0.005, 0.0, false, 0.0, {2}, Range(2, 8)},
        {"default 0.1 s: 101 blocks", 0.1, 0.0, false, 0.0, {0}, Range(0, 101)},
        {"a rise while high restarts the count", 0.005, 0.0, false, 0.0, {2, 5}, Range(2, 11)},
        {"modulated: 3 + 1000 x 0.004 ms", 0.003, 1.0, true, 0.004, {1}, Range(1, 9)},
        {"modulated below 0: one block", 0.003, -1.0, true, 0.5, {1}, {1}},
        {"NaN modulation: one block", 0.003, 1.0, true, nan, {1}, {1}},
        {"modulated above 5 s: 5000 ms", 4.0, 1.0, true, 3.0, {0}, Range(0, 5001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleTestHost m(kTypeGateTools);
        double& gate = m.Connect(P::kGateA);
        m.SetParam(P::kLengthA, c.length);
        m.SetParam(P::kDepthA, c.depth);
        if (c.modulated)
            m.Connect(P::kModA) = c.mod;
        double level = 0.0;
        const auto seen = RunScript(m, 5200, [&](std::size_t t) {
            bool rises = false;
            for (int r : c.rises)
                rises = rises || r == static_cast<int>(t);
            gate = rises ? (level += 1.0) : 0.0;
        });
        EXPECT_EQ(HighTicks(seen, 'A'), c.high);
        EXPECT_EQ(HighTicks(seen, 'B'), std::vector<int>{}) << "stretcher B is unconnected";
    }
}

TEST(GateTools, UnconnectedStretcherKeepsItsCountFrozen)
{
    ModuleTestHost m(kTypeGateTools);
    double& gate = m.Connect(P::kGateB);
    m.SetParam(P::kLengthB, 0.01);        // 11 blocks
    const double script[] = {1, 0, 0, 0}; // rise at 0: high at ticks 0..3 so far
    auto seen = RunScript(m, 4, [&](std::size_t t) { gate = script[t]; });
    EXPECT_EQ(HighTicks(seen, 'B'), Range(0, 4));
    m.Disconnect(P::kGateB);
    seen = RunScript(m, 20, [](std::size_t) {});
    EXPECT_EQ(HighTicks(seen, 'B'), std::vector<int>{});
    // The same feed again, still 0: the count goes on. Of the 11 blocks, 5
    // passed before (the first script's extra block included).
    m.SetParam(P::kGateB, 1.0);
    seen = RunScript(m, 20, [](std::size_t) {});
    EXPECT_EQ(HighTicks(seen, 'B'), Range(0, 6));
}

TEST(GateTools, DividersPassEveryNthRise)
{
    struct Case {
        int entry;               // text "entry + 1"
        std::vector<int> pulses; // of 12 rises, at ticks 2k + 1 for rise k
    };
    const std::vector<Case> cases = {
        {0, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}},
        {2, {5, 11, 17, 23}}, // the first with the third rise after the entry is set
        {7, {15}},            // "8"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry + 1);
        ModuleTestHost m(kTypeGateTools);
        double& clock = m.Connect(P::kClockC);
        m.SetParam(P::kDividerC, c.entry);
        const auto seen = RunScript(m, 25, [&](std::size_t t) { clock = t % 2 == 1 ? 1.0 : 0.0; });
        EXPECT_EQ(HighTicks(seen, 'C'), c.pulses);
    }
}

TEST(GateTools, SettingOneDividerRestartsOnlyItsCount)
{
    ModuleTestHost m(kTypeGateTools);
    double& c = m.Connect(P::kClockC);
    double& d = m.Connect(P::kClockD);
    m.SetParam(P::kDividerC, 2);
    m.SetParam(P::kDividerD, 2);
    const auto clocks = [&](std::size_t t) { c = d = t % 2 == 1 ? 1.0 : 0.0; };
    auto seen = RunScript(m, 4, clocks); // two rises each: both one rise from their pulse
    EXPECT_EQ(HighTicks(seen, 'C'), std::vector<int>{});
    m.SetParam(P::kDividerD, 2); // D counts three rises again, C does not
    seen = RunScript(m, 8, clocks);
    EXPECT_EQ(HighTicks(seen, 'C'), (std::vector<int>{1, 7}));
    EXPECT_EQ(HighTicks(seen, 'D'), std::vector<int>{5});
}

TEST(GateTools, JoinAddsItsConnectedInputs)
{
    ModuleTestHost m(kTypeGateTools);
    double& j1 = m.Connect(P::kJoin1);
    double& j4 = m.Connect(P::kJoin4);
    struct Row {
        double j1, j4, sum;
    };
    const Row rows[] = {{0, 0, 0}, {1, 1, 2}, {1, 0, 1}, {1, 3, 4}, {0.5, 0, 0.5}};
    const auto seen = RunScript(
        m, std::size(rows),
        [&](std::size_t t) {
            j1 = rows[t].j1;
            j4 = rows[t].j4;
        },
        kSignalGate);
    for (std::size_t t = 0; t < std::size(rows); ++t) {
        EXPECT_EQ(seen[t].pulses.find('E') != std::string::npos, rows[t].sum != 0.0) << t;
    }
    // The values themselves: read one block after each row.
    for (const Row& r : rows) {
        j1 = r.j1;
        j4 = r.j4;
        tv::test::RunBlocks(m, 2);
        EXPECT_EQ(m.Output(kSignalGate, G::kClockJoinE), r.sum);
    }
}

TEST(GateTools, Ports)
{
    ModuleTestHost m(kTypeGateTools);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.paramsUsed, 16);
    EXPECT_FALSE(d.audioClass);
    EXPECT_EQ(d.GetPortParams(kSignalGate), (std::vector<int>{0, 4, 8, 10, 12, 13, 14, 15}));
    EXPECT_EQ(d.GetPortParams(kSignalMod), (std::vector<int>{3, 7}));
    EXPECT_STREQ(d.gateOutputNames[4], "Clock Join E");
    EXPECT_EQ(m.Record(P::kLengthA).GetDefault(), 0.1);
    EXPECT_EQ(m.Record(P::kLengthA).GetShape(), 4.0);
    EXPECT_EQ(m.Record(P::kDividerD).GetDefault(), 7.0);
    EXPECT_STREQ(m.Record(P::kDividerD).DisplayTextForValue(7), "8");
}
