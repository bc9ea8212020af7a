// "Dual Oscillator": the block index of each parameter, as the module, its
// panel and its tests name them.
#pragma once

struct Oscillator2Face {
    // Block parameter indices.
    enum Param : unsigned {
        kWaveA,
        kWaveB,
        kWidthA,
        kWidthB,
        kCoarseA,
        kCoarseB,
        kFineA,
        kFineB,
        kPitchModADepth,
        kPitchModA,
        kPitchModBDepth,
        kPitchModB,
        kParamCount
    };
};
