// "Dual Saturator": the block index of each parameter, as the module, its
// panel and its tests name them.
#pragma once

struct SaturatorFace {
    // Block parameter indices.
    enum Param : unsigned {
        kGainA,
        kInputA,
        kGainB,
        kInputB,
        kDriveA,
        kDriveDepthA,
        kDriveModA,
        kDriveB,
        kDriveDepthB,
        kDriveModB,
        kCompensateA,
        kCompensateB,
        kParamCount
    };
};
