// "Osc. Lin.FM": the block index of each parameter, as the module, its panel
// and its tests name them.
#pragma once

struct OscLinFMFace {
    // Block parameter indices.
    enum Param : unsigned {
        kWave,
        kFmDepth,
        kFmIn,
        kFmDepthModDepth,
        kFmDepthMod,
        kCoarse,
        kFine,
        kPitchMod1Depth,
        kPitchMod1,
        kPitchMod2Depth,
        kPitchMod2,
        kSyncIn,
        kStartPhase,
        kPhaseMod,
        kGate,
        kParamCount
    };
};
