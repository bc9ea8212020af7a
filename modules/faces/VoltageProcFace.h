// "Voltage Proc.": the block index of each parameter, as the module, its panel
// and its tests name them.
#pragma once

struct VoltageProcFace {
    // Block parameter indices.
    enum Param : unsigned {
        kInputA,
        kScaleA,
        kOffsetA,
        kInputB,
        kScaleB,
        kOffsetB,
        kInputC1,
        kLevelC,
        kInputC2, // multiplier
        kInputD1,
        kLevelD,
        kInputD2, // multiplier
        kParamCount
    };
};
