// The comb kernel on its own: an impulse comes back one period later (whole
// and fractional periods, positive and inverted feedback), a period longer
// than the line, the clip of the fed-back value, recovery from a non-finite
// input, and the table of periods.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/CombCore.h"

namespace {

// The comb's output for an input that is `first` at sample 0 and 0 after.
std::vector<double> Impulse(std::int32_t length, double period, double feedback, bool positive, int n,
                            double first = 1.0)
{
    CombCore comb;
    comb.SetLength(length);
    PooledVector<double> line;
    comb.AllocateLine(line);
    comb.SetPeriod(period);
    std::vector<double> out;
    for (int t = 0; t < n; ++t) {
        comb.WrapPositions();
        out.push_back(comb.Run(line, t == 0 ? first : 0.0, feedback, positive));
        comb.StepPositions();
    }
    return out;
}

TEST(CombCore, AnImpulseReturnsOnePeriodLater)
{
    // Half of u + fb d + d is written and heard; the impulse's written 0.5
    // comes back as d after the period.
    struct Case {
        double period;
        double feedback;
        bool positive;
        int at;         // first sample it comes back at
        double weightA; // its share there; the rest one sample later
    };
    const Case cases[] = {
        {10.0, 0.0, true, 10, 1.0},   {10.0, 0.6, true, 10, 1.0},  {10.0, 0.6, false, 10, 1.0},
        {10.25, 0.0, true, 10, 0.75}, {37.5, 1.0, false, 37, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        const std::vector<double> y = Impulse(100, c.period, c.feedback, c.positive, 60);
        const double sign = c.positive ? 1.0 : -1.0;
        EXPECT_EQ(y[0], 0.5);
        for (int t = 1; t < c.at; ++t)
            EXPECT_EQ(y[static_cast<std::size_t>(t)], 0.0) << t;
        for (auto [t, w] : {std::pair{c.at, c.weightA}, std::pair{c.at + 1, 1.0 - c.weightA}}) {
            const double d = 0.5 * w;
            EXPECT_NEAR(y[static_cast<std::size_t>(t)], sign * 0.5 * (c.feedback * d + d), 1e-15) << t;
        }
    }
}

TEST(CombCore, APeriodLongerThanTheLineIsTheWholeLine)
{
    const std::vector<double> y = Impulse(8, 20.0, 0.0, true, 12);
    for (int t = 1; t < 12; ++t)
        EXPECT_EQ(y[static_cast<std::size_t>(t)], t == 8 ? 0.25 : 0.0) << t;
}

TEST(CombCore, TheFedBackShareTakesTheValueClippedAtThree)
{
    // Written 0.5 x 20 = 10 comes back as d = 10: 0.5 (fb x 3 + 10).
    const std::vector<double> y = Impulse(50, 5.0, 0.5, true, 6, 20.0);
    EXPECT_DOUBLE_EQ(y[5], 0.5 * (0.5 * 3.0 + 10.0));
}

TEST(CombCore, ANonFiniteValueNeverEntersTheLine)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const std::vector<double> y = Impulse(50, 5.0, 1.0, true, 20, bad);
        EXPECT_FALSE(std::isfinite(y[0]));
        for (int t = 1; t < 20; ++t)
            EXPECT_EQ(y[static_cast<std::size_t>(t)], 0.0) << t;
    }
}

TEST(CombCore, TableHoldsThePeriodsDownToSixteenHertz)
{
    const CombTable table(44100.0);
    EXPECT_EQ(table.lineLength, 2757); // ceil(44100 / 16)
    EXPECT_GE(PitchToFrequency(table.lowestIndex), 16.0);
    EXPECT_LT(PitchToFrequency(table.lowestIndex - 1), 16.0);
    for (int i : {0, table.lowestIndex, 8832, kPitchMax})
        EXPECT_DOUBLE_EQ(table.period[i], 44100.0 / PitchToFrequency(i)) << i;
}

} // namespace
