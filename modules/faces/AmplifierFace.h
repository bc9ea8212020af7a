// "Amplifier": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct AmplifierFace {
    // Block parameter indices.
    enum Param : unsigned {
        kLevelA,
        kInputA,
        kLevelB,
        kInputB,
        kPanA,
        kPanDepthA,
        kPanModA,
        kPanB,
        kPanDepthB,
        kPanModB,
        kLevelDepthA,
        kLevelModA,
        kLevelDepthB,
        kLevelModB,
        kMode,
        kParamCount
    };
};
