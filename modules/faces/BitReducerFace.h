// "Bit Reducer": the block index of each parameter, as the module, its panel
// and its tests name them.
#pragma once

struct BitReducerFace {
    // Block parameter indices: channel A from 0, channel B from kChannelStride.
    enum Param : unsigned {
        kGain = 0,
        kInput = 1,
        kScale = 2,
        kBits = 3,
        kBitsDepth = 4,
        kBitsMod = 5,
        kChannelStride = 6,
        kParamCount = 12
    };
};
