// WatchGate over tick sequences: rises, falls to exactly 0, other moves,
// an unconnected gate, and NaN read as 0 so that it never hides a rise.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "dsp/GateChange.h"

namespace {

// A quiet NaN fed as a gate value; the cases expect it to be read as 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Short aliases keep each row of expected changes in the case table aligned with its gate values.
constexpr GateChange N = GateChange::kNone, R = GateChange::kRise, F = GateChange::kFall, O = GateChange::kOther;

} // namespace

TEST(GateChange, SequencesOfTicks)
{
    struct Case {
        const char* name;
        std::vector<double> gate;
        std::vector<GateChange> expected;
    };
    const Case cases[] = {
        {"on, held, off", {1, 1, 0, 0}, {R, N, F, N}},
        {"note-on counter steps", {1, 2, 3, 0}, {R, R, R, F}},
        {"lower but not 0", {1, 0.5, 0.25, 0}, {R, O, O, F}},
        {"negative then 0", {-1, 0, 1}, {O, R, R}},
        {"NaN after high releases, the next high attacks", {1, kNaN, 1}, {R, F, R}},
        {"NaN held low is steady", {0, kNaN, kNaN, 0, 1}, {N, N, N, N, R}},
        {"NaN held high", {2, kNaN, kNaN, 2}, {R, F, N, R}},
    };
    for (const Case& c : cases) {
        // Each case starts from a last value of 0, so a first tick of 1 counts as a rise and one
        // of -1 as another move.
        double last = 0.0;
        for (std::size_t t = 0; t < c.gate.size(); ++t) {
            const double g = c.gate[t];
            EXPECT_EQ(WatchGate(&g, last), c.expected[t]) << c.name << ", tick " << t;
            // After every call, last must hold the tick's value, or 0 for NaN (g == g is false
            // only for NaN).
            EXPECT_EQ(last, g == g ? g : 0.0) << c.name << ", tick " << t;
        }
    }
}

TEST(GateChange, UnconnectedKeepsTheLastValue)
{
    double last = 1.0;
    // With no gate, last stays 1, so a later 0 is still heard as a fall.
    EXPECT_EQ(WatchGate(nullptr, last), GateChange::kNone);
    EXPECT_EQ(last, 1.0);
    const double zero = 0.0;
    EXPECT_EQ(WatchGate(&zero, last), GateChange::kFall);
}
