// "BBD Delay" and "St.BBD Delay": the block index of each parameter and the
// order of its display controls, as the module, its panel and its tests name
// them.
#pragma once

struct BbdDelayFace {
    // Block parameter indices.
    enum Param : unsigned {
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kTime,
        kRange,
        kFeedback,
        kTimeModDepth,
        kTimeMod,
        kTone,
        kMix,
        kFreezeGate,
        kParamCount
    };

    // Display controls of the panel.
    enum Display : int { kTimeKnob = 0, kFreezeButton = 1, kDisplayCount = 2 };
};
