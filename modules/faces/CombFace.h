// "Filter (Comb)" and "St.Filter (Comb)": the block index of each parameter,
// as the module, its panel and its tests name them.
#pragma once

struct CombFace {
    // Block parameter indices.
    enum Param : unsigned {
        kMode,
        kPitch,
        kFeedback,
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kPitchDepth1,
        kPitchMod1,
        kPitchDepth2,
        kPitchMod2,
        kDrive,
        kKeyTracking,
        kFeedbackDepth,
        kFeedbackMod,
        kClear,
        kParamCount
    };
};
