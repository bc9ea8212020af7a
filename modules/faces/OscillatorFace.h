// "Oscillator": the block index of each parameter, as the module, its panel
// and its tests name them. It has no display controls and one output of each
// of its kinds (audio, sync).
#pragma once

struct OscillatorFace {
    enum Param : unsigned {
        kWave,
        kWidth,
        kWidthModDepth,
        kWidthMod,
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
