// "Sample Player": the block index of each parameter, its extra parameters and
// the order of its display controls, as the module, its panel and its tests
// name them.
#pragma once

struct OscROMplerFace {
    // Block parameter indices.
    enum Param : unsigned {
        kPitchMode,
        kTune,
        kRootKey,
        kTranspose,
        kStart,
        kStartModDepth,
        kStartMod,
        kEnd,
        kLoop,
        kGateMode,
        kLoopStart,
        kLoopEnd,
        kPitchMod1Depth,
        kPitchMod1,
        kPitchMod2Depth,
        kPitchMod2,
        kParamCount
    };

    // Extra parameter indices.
    enum Extra : unsigned { kLoadSample, kPlayback, kTrigger, kExtraCount };

    // The panel's display controls.
    enum Display : int { kStereoLabel, kRootKeySelector, kTransposeKnob, kPlayMeter, kLoopEditor, kDisplayCount };
};
