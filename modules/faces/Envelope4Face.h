// "Quad Envelope": the block index of each parameter and the order of its
// display controls, as the module, its panel and its tests name them.
#pragma once

struct Envelope4Face {
    // Block parameter indices.
    enum Param : unsigned {
        kGateA,
        kGateB,
        kGateC,
        kGateD,
        kAttackA,
        kAttackB,
        kAttackC,
        kAttackD,
        kDecayA,
        kDecayB,
        kDecayC,
        kDecayD,
        kParamCount
    };

    // Display controls of the panel: one LED per envelope.
    enum Display : int { kLedA, kLedB, kLedC, kLedD, kDisplayCount };
};
