// "Resonators" and "St.Resonators": the block index of each parameter and the
// order of its outputs, as the module, its panel and its tests name them.
#pragma once

struct ResonatorsFace {
    // Block parameter indices.
    enum Param : unsigned {
        kMix,
        kPitchA,
        kPitchB,
        kPitchC,
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kPitchDepth1,
        kPitchMod1,
        kPitchDepth2,
        kPitchMod2,
        kParamCount
    };

    // Audio outputs of the mono form.
    enum Output : int { kMixedOut, kOutA, kOutB, kOutC };
};
