// "Envelope": the block index of each parameter and the order of its display
// controls, as the module, its panel and its tests name them.
#pragma once

struct EnvelopeFace {
    // Block parameter indices.
    enum Param : unsigned {
        kGateA,
        kGateB,
        kAttack,
        kAttackDepth,
        kAttackMod,
        kDecay,
        kDecayDepth,
        kDecayMod,
        kSustain,
        kSustainDepth,
        kSustainMod,
        kRelease,
        kReleaseDepth,
        kReleaseMod,
        kParamCount
    };

    // Display controls of the panel.
    enum Display : int { kLed, kDisplayCount };
};
