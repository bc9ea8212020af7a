// "Osc. Formant": the block index of each parameter and the order of its
// display controls, as the module, its panel and its tests name them.
#pragma once

struct OscFormantFace {
    // Block parameter indices.
    enum Param : unsigned {
        kMode,
        kFormant,
        kRatio,
        kDamping,
        kFormantModADepth,
        kFormantModA,
        kFormantModBDepth,
        kFormantModB,
        kCoarse,
        kFine,
        kPitchMod1Depth,
        kPitchMod1,
        kPitchMod2Depth,
        kPitchMod2,
        kParamCount
    };

    // The panel's display controls.
    enum Display : int { kFormantKnob, kRatioKnob, kDisplayCount };
};
