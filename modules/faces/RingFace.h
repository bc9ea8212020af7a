// "Ring Mod": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct RingFace {
    // Block parameter indices.
    enum Param : unsigned {
        kInputA1, // carrier A
        kInputA2, // modulator A
        kInputB1,
        kInputB2,
        kAmount,
        kAmountDepth1,
        kAmountMod1,
        kAmountDepth2,
        kAmountMod2,
        kParamCount
    };
};
