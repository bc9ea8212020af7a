// "Filter (Ladder)", "Filter (K35)" and their stereo forms: the block index of
// each parameter, as the module, its panel and its tests name them.
#pragma once

struct LadderK35Face {
    // Block parameter indices.
    enum Param : unsigned {
        kMode,
        kCutoff,
        kResonance,
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kCutoffDepth1,
        kCutoffMod1,
        kCutoffDepth2,
        kCutoffMod2,
        kDrive,
        kKeyTracking,
        kResonanceDepth,
        kResonanceMod,
        kParamCount
    };
};
