// "Mod.Delay/M2G": the block index of each parameter and the order of its
// display controls, as the module, its panel and its tests name them.
#pragma once

struct ModDelayFace {
    // Block parameter indices.
    enum Param : unsigned {
        kDelayInput1,
        kDelayInput2,
        kDelayGain1,
        kDelayGain2,
        kDelayTime,
        kFeedback,
        kAdderInput1,
        kAdderInput2,
        kAdderGain1,
        kAdderGain2,
        kCompareInputA,
        kCompareInputB,
        kThresholdA,
        kThresholdB,
        kParamCount
    };

    // Display controls of the panel.
    enum Display : int { kLedA, kLedB, kDisplayCount };
};
