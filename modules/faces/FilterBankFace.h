// "Filter Bank": the block index of each parameter and its extra parameters,
// as the module, its panel and its tests name them.
#pragma once

struct FilterBankFace {
    // Block parameter indices; the band pitches match the analyzer's.
    enum Param : unsigned {
        kLevel,
        kInputLeft,
        kInputRight,
        kPitchA,
        kPitchB,
        kPitchC,
        kPitchD,
        kPitchE,
        kPitchF,
        kPitchG,
        kPitchH,
        kPitchI,
        kPitchJ,
        kShift,
        kDouble,
        kParamCount
    };

    // Extra parameters: the level input of each band.
    enum Extra : unsigned {
        kLevelA,
        kLevelB,
        kLevelC,
        kLevelD,
        kLevelE,
        kLevelF,
        kLevelG,
        kLevelH,
        kLevelI,
        kLevelJ,
        kExtraCount
    };
};
