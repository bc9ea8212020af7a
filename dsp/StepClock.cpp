#include "dsp/StepClock.h"

#include <cmath>

#include "dsp/SaturatingCast.h"

std::int32_t StepClock::PeriodOf(double rateHz)
{
    const std::int32_t p = SaturatingInt32(std::floor(1000.0 / rateHz + 0.5));
    return p > 0 ? p : 0;
}

void StepClock::SetRate(double rateHz)
{
    SetPeriod(PeriodOf(rateHz));
}

void StepClock::SetPeriod(std::int32_t p)
{
    // A rise is a counter above the previous one. Scaling the counter up (a
    // longer period) would fake one at the next tick, scaling it down could
    // lose a reload not yet seen: the previous counter keeps its relation.
    const bool reloadPending = mCounter > mPrevious;
    if (p > 0 && mPeriod > 0 && mCounter >= 0 && mCounter < mPeriod)
        mCounter = SaturatingInt32(static_cast<double>(p) / mPeriod * mCounter);
    else
        mCounter = 0;
    mPrevious = reloadPending ? mCounter - 1 : mCounter + 1;
    mPeriod = p;
}
