// "St.Mixer": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct StereoMixerFace {
    // Block parameter indices: channel n (0..3) has its level and its left and
    // right inputs at kLevel + 3n, kInputLeft + 3n and kInputRight + 3n.
    enum Param : unsigned {
        kLevel = 0,
        kInputLeft = 1,
        kInputRight = 2,
        kChannelStride = 3,
        kOutputLeft = 12,
        kOutputRight = 13,
        kParamCount = 14
    };
};
