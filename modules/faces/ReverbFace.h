// "Reverb": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct ReverbFace {
    // Block parameter indices.
    enum Param : unsigned {
        kLevelL,
        kInputL,
        kLevelR,
        kInputR,
        kPreDelay,
        kSize,
        kDamping,
        kDecay,
        kWidth,
        kMix,
        kMode,
        kParamCount
    };
};
