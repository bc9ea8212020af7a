// The internal clock of the step switches and the sequencer clock, counted
// in control ticks (1 kHz), with the LED that lights for the first half of
// each period.
#pragma once

#include <cstdint>

class StepClock {
public:
    // Control ticks per period of a rate in Hz: floor(1000 / rate + 0.5)
    // (182 at 5.5 Hz, 10 at 100 Hz, 1000000 at 0.001 Hz); 0 for a rate that
    // gives none (NaN, negative), the int32 maximum for 0.
    static std::int32_t PeriodOf(double rateHz);

    // New period; a counter inside the old period is scaled to keep its
    // position in the cycle, else it restarts at 0. The change itself never
    // makes a clock.
    void SetRate(double rateHz);
    void SetPeriod(std::int32_t period);

    // The switch form's clock: a rise when the counter was reloaded since the
    // previous tick, once every period ticks. Called at every tick, also while
    // an external clock is used, so that disconnecting it makes no clock.
    bool Rise()
    {
        const bool rise = mCounter > mPrevious;
        mPrevious = mCounter;
        return rise;
    }
    // One tick down; true when the counter wrapped and was reloaded to period - 1.
    bool Countdown()
    {
        if (--mCounter >= 0)
            return false;
        mCounter = mPeriod - 1; // the period is never negative
        return true;
    }
    // A reset: the next rise comes period + 1 ticks later.
    void Restart() { mCounter = mPrevious = mPeriod; }
    // Counter and period both set, as after an externally clocked step.
    void Hold(std::int32_t ticks) { mCounter = mPeriod = ticks; }
    void SetCounter(std::int32_t counter) { mCounter = counter; }

    // Lit while counter >= period / 2 (integer division toward zero).
    bool LedOn() const { return mCounter >= mPeriod / 2; }
    std::int32_t Period() const { return mPeriod; }
    std::int32_t Counter() const { return mCounter; }

private:
    std::int32_t mPeriod = 0;
    std::int32_t mCounter = 0;
    std::int32_t mPrevious = 0;
};
