/*
 * Tick passes clock rises through the divider count into Step, which advances, loops through Reset
 * or holds on the last step; every call returns a mask of events.
 */
#include "dsp/StepMachine.h"

#include <algorithm>

void StepMachine::SetLastStep(std::int32_t lastStep)
{
    mLastStep = std::clamp<std::int32_t>(lastStep, 0, mMaxSteps - 1);
}

void StepMachine::SetDivider(std::int32_t divider)
{
    mDivider = std::clamp<std::int32_t>(divider, 0, mMaxSteps - 1);
    mDividerCount = mDivider;
}

unsigned StepMachine::Reset()
{
    mDividerCount = mDivider;
    mStopped = false;
    mStep = 0;
    return kClock | kClockDiv | kReset | kNewStep;
}

unsigned StepMachine::Step()
{
    // A step beyond a shortened last step ends or loops here too.
    if (++mStep > mLastStep) {
        if (mLoop)
            return Reset() | kStepped;
        mStep = mLastStep;
        const unsigned stop = mStopped ? 0u : kStop;
        mStopped = true;
        return stop | kStepped;
    }
    return kClockDiv | kNewStep | kStepped;
}

unsigned StepMachine::Tick(bool resetRise, bool clockRise)
{
    if (resetRise)
        return Reset();
    if (!clockRise)
        return 0;
    unsigned events = 0;
    // With divider 2 the count goes 2, 1, 0, -1, so the third clock steps and reloads the count.
    if (--mDividerCount < 0) {
        mDividerCount = mDivider;
        events = Step();
    }
    return events | (mStopped ? kClockLink : kClock);
}
