// "Sample + Hold": the block index of each parameter and the order of its
// display controls, as the module, its panel and its tests name them.
#pragma once

struct SHNoiseFace {
    // Block parameter indices.
    enum Param : unsigned {
        kWhiteLevel,
        kPinkLevel,
        kClockRateA,
        kClockRateB,
        kTriggerA,
        kTriggerB,
        kInputA,
        kInputB,
        kParamCount
    };

    // Display controls of the panel.
    enum Display : int { kLedA, kLedB, kDisplayCount };
};
