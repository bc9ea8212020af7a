// "Seq. Switch" and "Audio Switch": the block index of each parameter, the
// order of its display controls and the order of its outputs, as the module,
// its panel and its tests name them.
#pragma once

struct StepSwitchFace {
    static constexpr int kMaxSteps = 8;

    // Block parameter indices.
    enum Param : unsigned {
        kRate,
        kClock,
        kDivider,
        kReset,
        kLoop,
        kStopInput,
        kSteps,
        kInput1, // kInput1 + i: step i + 1's input
        kParamCount = kInput1 + kMaxSteps
    };

    // Gate outputs.
    enum Gate : int {
        kGateClock,
        kGateClockDiv,
        kGateClockLink,
        kGateReset,
        kGateStop,
        kGateStepActive,
        kGateStep1,
        kGateCount = kGateStep1 + kMaxSteps
    };

    // Display controls of the panel: the step LEDs, then the clock LED.
    enum Display : int { kLedStep1, kLedClock = kLedStep1 + kMaxSteps, kDisplayCount };
};
