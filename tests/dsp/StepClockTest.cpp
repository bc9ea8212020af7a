// Internal clock of the step switches and the sequencer clock: the period law,
// a rate change keeping the position in the cycle, the rise timing after a
// reset and the half-period LED.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/StepClock.h"

TEST(StepClock, PeriodIsTheRoundedNumberOfTicks)
{
    struct Case {
        double hz;
        std::int32_t ticks; // floor(1000 / hz + 0.5)
    };
    const Case cases[] = {
        {5.5, 182},        {100.0, 10}, {0.001, 1000000}, {1.0, 1000}, {3.0, 333},
        {1.6, 625},        {2000.0, 1}, {2500.0, 0},      {-1.0, 0},   {std::numeric_limits<double>::quiet_NaN(), 0},
        {0.0, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepClock::PeriodOf(c.hz), c.ticks) << c.hz;
}

TEST(StepClock, RateChangeKeepsThePositionInTheCycle)
{
    struct Case {
        std::int32_t oldPeriod, counter, newPeriod, expected; // trunc(new / old x counter)
    };
    const Case cases[] = {
        {100, 50, 200, 100}, {182, 91, 10, 5}, {10, 9, 1000000, 900000},
        {100, 99, 3, 2},     {100, 0, 50, 0},  {0, 0, 182, 0}, // a fresh clock starts at 0
        {100, 50, 0, 0},                                       // no period: restarts at 0
    };
    for (const Case& c : cases) {
        StepClock clock;
        clock.SetPeriod(c.oldPeriod);
        clock.SetCounter(c.counter);
        clock.SetPeriod(c.newPeriod);
        EXPECT_EQ(clock.Counter(), c.expected) << c.oldPeriod << " -> " << c.newPeriod;
        EXPECT_EQ(clock.Period(), c.newPeriod);
    }
    // A counter at the old period (a restart) is not inside the cycle.
    StepClock clock;
    clock.SetPeriod(100);
    clock.Restart();
    clock.SetPeriod(50);
    EXPECT_EQ(clock.Counter(), 0);
}

TEST(StepClock, RateChangeMakesNoClockAndLosesNone)
{
    // Per tick: rise detection, then the countdown. Period 100 clocks at
    // ticks 1, 101, ... and leaves the counter at 99 - t after tick t; the
    // period changes to `to` before tick `at`, and the next clock comes once
    // the scaled counter trunc(to / 100 x counter) has run down.
    struct Case {
        int at;
        std::int32_t to;
        int firstAfter;
    };
    const Case cases[] = {
        {51, 200, 51 + 98 + 1}, // counter 49 -> 98
        {51, 50, 51 + 24 + 1},  // counter 49 -> 24
        {2, 1000, 2 + 980 + 1}, // counter 98 -> 980
        {1, 1000, 1},           // a reload not yet seen still clocks at once
    };
    for (const Case& c : cases) {
        StepClock clock;
        clock.SetPeriod(100);
        std::vector<int> rises;
        for (int t = 0; t < 2000 && rises.size() < 3; ++t) {
            if (t == c.at)
                clock.SetPeriod(c.to);
            if (clock.Rise())
                rises.push_back(t);
            clock.Countdown();
        }
        ASSERT_GE(rises.size(), 2u);
        const int after = c.at == 1 ? rises[0] : rises[1];
        EXPECT_EQ(after, c.firstAfter) << c.at << " -> " << c.to;
    }
}

TEST(StepClock, RisesEveryPeriodAndPeriodPlusOneAfterARestart)
{
    // The switch form per tick: rise detection, then the countdown.
    for (std::int32_t period : {2, 7, 10, 182}) {
        StepClock clock;
        clock.SetPeriod(period);
        clock.Restart();
        std::vector<int> rises;
        for (int t = 0; t < 5 * period + 3; ++t) {
            if (clock.Rise())
                rises.push_back(t);
            clock.Countdown();
        }
        ASSERT_GE(rises.size(), 4u) << period;
        EXPECT_EQ(rises[0], period + 1) << period;
        for (std::size_t i = 1; i < rises.size(); ++i)
            EXPECT_EQ(rises[i] - rises[i - 1], period) << period;
    }
}

TEST(StepClock, LedLightsForTheFirstHalfOfThePeriod)
{
    for (std::int32_t period : {10, 11, 182}) {
        StepClock clock;
        clock.SetPeriod(period);
        int lit = 0;
        bool litAtReload = false;
        for (int t = 0; t < 10 * period; ++t) {
            if (clock.Countdown())
                litAtReload = clock.LedOn();
            lit += clock.LedOn();
        }
        // Counters period - 1 down to period / 2.
        EXPECT_EQ(lit, 10 * (period - period / 2)) << period;
        EXPECT_TRUE(litAtReload);
    }
}
