// "Wavetable Osc.": the block index of each parameter, as the module, its
// panel and its tests name them.
#pragma once

struct OscWavetableFace {
    // Block parameter indices.
    enum Param : unsigned {
        kLoad, // a pending wave-table file is imported, the tables recounted
        kPosition,
        kPositionModDepth,
        kPositionMod,
        kCoarse,
        kFine,
        kPitchMod1Depth,
        kPitchMod1,
        kPitchMod2Depth,
        kPitchMod2,
        kSyncIn,
        kMode,
        kStartPhase,
        kPhaseMod,
        kGate,
        kParamCount
    };
};
