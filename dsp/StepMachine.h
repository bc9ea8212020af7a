// The step state machine of the sequencer family: a step every divider + 1
// clocks, a reset to the first step, and at the end either a loop or a stop
// on the last step. It reports what happened in a tick as events; each module
// turns them into its own gate pulses and values.
#pragma once

#include <cstdint>

class StepMachine {
public:
    enum Event : unsigned {
        kClock = 1u << 0,     // a clock rise while running (and at a reset)
        kClockDiv = 1u << 1,  // a new step by a divided clock (and at a reset)
        kClockLink = 1u << 2, // a clock rise while stopped, the ending one included
        kReset = 1u << 3,     // back to the first step, by the reset input or a loop
        kStop = 1u << 4,      // the end without loop, once until the next reset
        kNewStep = 1u << 5,   // a step entered: by a reset, a loop or a step
        kStepped = 1u << 6,   // a divided clock came, also while held on the last step
    };

    // steps: the most steps the module offers (8 or 16).
    explicit StepMachine(std::int32_t steps) : mMaxSteps(steps) {}

    // Settings, clamped to what the module can index.
    void SetLastStep(std::int32_t lastStep);
    void SetDivider(std::int32_t divider); // also restarts the divider count
    void SetLoop(bool loop) { mLoop = loop; }

    // One control tick: a reset rise wins over a clock rise in the same tick.
    unsigned Tick(bool resetRise, bool clockRise);
    unsigned Reset();
    unsigned Step();

    std::int32_t CurrentStep() const { return mStep; }
    std::int32_t LastStep() const { return mLastStep; }
    bool Stopped() const { return mStopped; }

private:
    std::int32_t mMaxSteps;
    std::int32_t mDivider = 0;
    std::int32_t mLastStep = 0;
    bool mLoop = false;
    std::int32_t mDividerCount = 0;
    std::int32_t mStep = 0;
    bool mStopped = false;
};
