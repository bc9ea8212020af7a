// "Dual Envelope" and "Dual Linear Env.": the block index of each parameter
// and the order of its display controls, as the module, its panel and its
// tests name them.
#pragma once

struct DualEnvelopeFace {
    // Block parameter indices.
    enum Param : unsigned {
        kGateA,
        kGateB,
        kAttackA,
        kAttackB,
        kDecayA,
        kDecayB,
        kSustainA,
        kSustainB,
        kReleaseA,
        kReleaseB,
        kParamCount
    };

    // Display controls of the panel: one LED per envelope.
    enum Display : int { kLedA, kLedB, kDisplayCount };
};
