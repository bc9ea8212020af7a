// "Sample Delay": the block index of each parameter, as the module, its panel
// and its tests name them.
#pragma once

struct SampleDelayFace {
    static constexpr int kChannels = 6;

    // Block parameter indices: input n at kInput + n, its delay at kDelay + n.
    enum Param : unsigned { kInput = 0, kDelay = kChannels, kParamCount = 2 * kChannels };
};
