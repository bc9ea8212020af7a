// "Equalizer": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct EQ10Face {
    // Block parameter indices; the gains run from the top band down.
    enum Param : unsigned {
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kChannelMode,
        kGain16000,
        kGain8000,
        kGain4000,
        kGain2000,
        kGain1000,
        kGain500,
        kGain250,
        kGain125,
        kGain60,
        kGain30,
        kParamCount
    };
};
