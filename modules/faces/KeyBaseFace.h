// "Keyed Gate", "Keyed Mod." and "Keyed Signal": the block index of each
// parameter and its extra parameters, as the module, its panel and its tests
// name them.
#pragma once

struct KeyBaseFace {
    // Block parameter indices: channel n's low key at kLowKey1 + n, high key at kHighKey1 + n.
    enum Param : unsigned { kLowKey1 = 0, kHighKey1 = 8, kParamCount = 16 };

    // Extra parameter indices: channel n's input at kInput1 + n.
    enum Extra : unsigned { kInput1 = 0, kExtraCount = 8 };
};
