// "LAG/Adder": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct LAGAdderFace {
    // Block parameter indices.
    enum Param : unsigned {
        kLagInputA,
        kLagRateA,
        kLagInputB,
        kLagRateB,
        kInputC1,
        kLevelC1,
        kInputC2,
        kLevelC2,
        kInputD1,
        kLevelD1,
        kInputD2,
        kLevelD2,
        kParamCount
    };
};
