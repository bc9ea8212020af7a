// "Signal Proc.": the block index of each parameter, as the module, its panel
// and its tests name them.
#pragma once

struct SignalProcFace {
    // Block parameter indices: channel n (0..3) has its input, level and
    // modulation source at kInput + 3n, kLevel + 3n and kMod + 3n.
    enum Param : unsigned { kInput = 0, kLevel = 1, kMod = 2, kChannelStride = 3, kParamCount = 12 };
};
