// "Oscilloscope": the block index of each parameter and the order of its
// display controls, as the module, its panel and its tests name them.
#pragma once

struct ScopeToolFace {
    // Block parameter indices.
    enum Param : unsigned {
        kGainA,
        kInputA, // the trigger source
        kGainB,
        kInputB,
        kMode,
        kTime, // window length in ms
        kTriggerLevel,
        kTriggerSlope,
        kParamCount
    };

    // Display controls of the panel: the scope display is the only one.
    enum Display : int { kScopeDisplay, kDisplayCount };
};
