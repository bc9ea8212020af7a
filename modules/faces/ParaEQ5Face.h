// "Parametric EQ": the block index of each parameter, as the module, its panel
// and its tests name them.
#pragma once

struct ParaEQ5Face {
    // Block parameter indices: band k's frequency at kFrequency1 + 2k, its
    // gain at kGain1 + 2k.
    enum Param : unsigned {
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kChannelMode,
        kFrequency1,
        kGain1,
        kFrequency2,
        kGain2,
        kFrequency3,
        kGain3,
        kFrequency4,
        kGain4,
        kFrequency5,
        kGain5,
        kParamCount
    };
};
