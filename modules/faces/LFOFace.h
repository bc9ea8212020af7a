// "LFO": the block index of each parameter and the order of its display
// controls, as the module, its panel and its tests name them.
#pragma once

struct LFOFace {
    // Block parameter indices.
    enum Param : unsigned {
        kWaveform,
        kShape,
        kPhaseOffset,
        kRate,
        kRateModDepth,
        kRateMod,
        kLevel,
        kLevelModDepth,
        kLevelMod,
        kRestart,
        kTempoSync,
        kParamCount
    };

    // Display controls of the panel.
    enum Display : int { kLed, kDisplayCount };
};
