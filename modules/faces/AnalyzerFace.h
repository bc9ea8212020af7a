// "Analyzer": the block index of each parameter, as the module, its panel and
// its tests name them.
#pragma once

struct AnalyzerFace {
    // Block parameter indices; the band pitches match the filter bank's.
    enum Param : unsigned {
        kLevel,
        kInput,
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
        kResponse,
        kDouble,
        kParamCount
    };
};
