// "Dual Noise": the block index of each parameter and the order of its
// outputs, as the module, its panel and its tests name them.
#pragma once

struct NoiseFace {
    // Block parameter indices.
    enum Param : unsigned {
        kWhiteALevel,
        kPinkALevel,
        kWhiteADepth,
        kPinkADepth,
        kWhiteAMod,
        kPinkAMod,
        kWhiteBLevel,
        kPinkBLevel,
        kWhiteBDepth,
        kPinkBDepth,
        kWhiteBMod,
        kPinkBMod,
        kParamCount
    };

    // Audio outputs, in order.
    enum Output : int { kWhiteA, kPinkA, kWhiteB, kPinkB, kSum, kOutputCount };
};
