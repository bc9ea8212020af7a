// "Dual Delay Line": the block index of each parameter, as the module, its
// panel and its tests name them.
#pragma once

struct DelayLineFace {
    // Block parameter indices; line B's are line A's + kLineStride.
    enum Param : unsigned {
        kInputA,
        kClearA,
        kTimeA,
        kFeedForwardA,
        kFeedbackA,
        kInputB,
        kClearB,
        kTimeB,
        kFeedForwardB,
        kFeedbackB,
        kParamCount,
        kLineStride = kInputB - kInputA
    };
};
