// "Audio S/H": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct AudioSHFace {
    // Block parameter indices.
    enum Param : unsigned {
        kInput,
        kTonality,
        kPitch, // semitones
        kTune,  // 1/128 semitone
        kFixed,
        kFixedValue,
        kPitchDepth1,
        kPitchMod1,
        kPitchDepth2,
        kPitchMod2,
        kParamCount
    };
};
