// "Mixer": the block index of each parameter, as the module, its panel and its
// tests name them.
#pragma once

struct MixerFace {
    // Block parameter indices: channel n (0..3) has its level, input and pan
    // at kLevel + 3n, kInput + 3n and kPan + 3n.
    enum Param : unsigned { kLevel = 0, kInput = 1, kPan = 2, kChannelStride = 3, kOutputLevel = 12, kParamCount = 13 };
};
