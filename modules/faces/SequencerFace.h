// "Sequencer": the block index of each parameter, the order of its display
// controls and the order of its outputs, as the module, its panel and its
// tests name them.
#pragma once

struct SequencerFace {
    static constexpr int kMaxSteps = 8;

    // Block parameter indices.
    enum Param : unsigned {
        kClock,
        kReset,
        kLoop,
        kStopInput,
        kSteps,
        kValue1, // kValue1 + i: step i + 1's value
        kParamCount = kValue1 + kMaxSteps
    };

    // Gate outputs.
    enum Gate : int {
        kGateClock,
        kGateClockLink,
        kGateReset,
        kGateStop,
        kGateStep1,
        kGateCount = kGateStep1 + kMaxSteps
    };

    // Display controls of the panel: one LED per step.
    enum Display : int { kLedStep1, kDisplayCount = kLedStep1 + kMaxSteps };
};
