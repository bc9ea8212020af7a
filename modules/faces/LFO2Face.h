// "Dual LFO": the block index of each parameter and the order of its display
// controls, as the module, its panel and its tests name them.
#pragma once

struct LFO2Face {
    // Block parameter indices.
    enum Param : unsigned {
        kWaveformA,
        kWaveformB,
        kRateA,
        kRateB,
        kLevelA,
        kLevelB,
        kLevelModDepthA,
        kLevelModDepthB,
        kLevelModA,
        kLevelModB,
        kRestartA,
        kRestartB,
        kTempoSyncA,
        kTempoSyncB,
        kParamCount
    };

    // Display controls of the panel.
    enum Display : int { kLedA, kLedB, kDisplayCount };
};
