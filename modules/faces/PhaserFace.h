// "Phaser": the block index of each parameter and the order of its outputs, as
// the module, its panel and its tests name them.
#pragma once

struct PhaserFace {
    // Block parameter indices.
    enum Param : unsigned {
        kLevelL,
        kInputL,
        kLevelR,
        kInputR,
        kFrequency,
        kSpread,
        kFeedback,
        kModDepth,
        kMod,
        kMix,
        kLfoRate,
        kLfoDepth,
        kMode,
        kParamCount
    };

    // Control outputs.
    enum ModOutput : int { kLfoOut = 0, kLfoPositiveOut = 1 };
};
