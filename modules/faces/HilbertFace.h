// "Hilbert": the block index of each parameter and the order of its outputs,
// as the module, its panel and its tests name them.
#pragma once

struct HilbertFace {
    // Block parameter indices.
    enum Param : unsigned {
        kInputA,
        kInputB,
        kGenerator,
        kFrequency,
        kFrequencyDepth,
        kFrequencyMod,
        kRingA1,
        kRingA2,
        kRingB1,
        kRingB2,
        kParamCount
    };

    // Audio outputs.
    enum Output : int { kRealA, kImagA, kRealB, kImagB, kCosine, kSine, kRingA, kRingB, kRingSum, kOutputCount };
};
