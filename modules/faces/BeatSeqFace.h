// "Beat Seq.": the block index of each parameter, the order of its display
// controls and the order of its outputs, as the module, its panel and its
// tests name them.
#pragma once

struct BeatSeqFace {
    static constexpr int kMaxSteps = 16;

    // Block parameter indices.
    enum Param : unsigned {
        kClock,
        kDivider,
        kReset,
        kLoop,
        kSteps,
        kPatternA, // kPatternA + l: line l's mask, bit i = step i + 1
        kParamCount = kPatternA + 4
    };

    // Gate outputs.
    enum Gate : int { kGateClock, kGateClockDiv, kGateClockLink, kGateReset, kGateStop, kGateLineA, kGateCount = 9 };

    // Display controls of the panel: one step column per step.
    enum Display : int { kStepColumn1, kDisplayCount = kStepColumn1 + kMaxSteps };
};
