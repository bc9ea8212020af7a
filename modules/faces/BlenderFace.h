// "Blender": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct BlenderFace {
    // Block parameter indices.
    enum Param : unsigned {
        kInputA1,
        kInputA2,
        kBlendA,
        kBlendModA,
        kInputB1,
        kInputB2,
        kBlendB,
        kBlendModB,
        kParamCount
    };
};
