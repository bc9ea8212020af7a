// Description, parameter set-up and controls the filter types share. The
// key-tracked filters (ladder, K35, comb) lay out their blocks alike: mode,
// frequency and amount at 0 to 2, then from index 3 two levelled inputs, two
// frequency modulations with their depths, drive, key tracking and the
// amount's modulation depth and input.
#pragma once

#include "core/Constants.h"
#include "dsp/ScaledInputPair.h"
#include "modules/faces/LadderK35Face.h"

class ModuleDescriptor;
class ParamBlock;

// The controls at indices 3 to 14 of the key-tracked filters' blocks, named
// as the ladder's and K35's (the comb asserts its block alike).
struct KeyTrackedControls {
    static constexpr unsigned kLevel1 = LadderK35Face::kLevel1;
    static constexpr unsigned kDepth1 = LadderK35Face::kCutoffDepth1;
    static constexpr unsigned kDrive = LadderK35Face::kDrive;
    static constexpr unsigned kKeyTracking = LadderK35Face::kKeyTracking;
    static constexpr unsigned kAmountDepth = LadderK35Face::kResonanceDepth;
    static constexpr unsigned kAmountMod = LadderK35Face::kResonanceMod;

    ScaledInputPair inputs{0.5};
    ScaledInputPair frequencyMods{0.0};
    const double* amountMod = nullptr;
    double amountDepth = 0.0;
    double drive = 1.0;
    double inverseDrive = 1.0;
    double keyTracking = 0.0;

    // Sets block index `idx` if it is one of these (false otherwise);
    // `resolve(position, kind)` turns a selector position into its source.
    template <class Resolve>
    bool Set(unsigned idx, double value, Resolve&& resolve)
    {
        if (idx >= kLevel1 && idx < kDepth1) {
            inputs.Set(idx - kLevel1, value, [&](double v) { return resolve(v, kSignalAudio); });
            return true;
        }
        if (idx >= kDepth1 && idx < kDrive) {
            frequencyMods.Set(idx - kDepth1, value, [&](double v) { return resolve(v, kSignalMod); });
            return true;
        }
        switch (idx) {
        case kDrive:
            drive = value;
            inverseDrive = 1.0 / value;
            return true;
        case kKeyTracking:
            keyTracking = value;
            return true;
        case kAmountDepth:
            amountDepth = value;
            return true;
        case kAmountMod:
            amountMod = resolve(value, kSignalMod);
            return true;
        default:
            return false;
        }
    }
};

// Whether two types' parameters sit at the same block index (for asserting a
// shared layout).
constexpr bool SameIndex(unsigned a, unsigned b)
{
    return a == b;
}

// `outputs` audio outputs (two are named Left and Right) and `params` block
// parameters; the caller adds the ports' parameters.
void DescribeFilter(ModuleDescriptor& d, int outputs, int params);

// Level 1, input 1, level 2, input 2, then two modulation depths (in
// octaves) each with its input, from `firstLevel` on.
void SetUpInputAndModParams(ParamBlock& b, unsigned firstLevel);

// Indices 3 to 14 of the key-tracked filters' layout (each type asserts its
// indices against KeyTrackedControls).
void SetUpKeyTrackedFilterParams(ParamBlock& b);

// Levels and inputs 1 and 2, then the channel mode, at indices 0 to 4 of the
// equalizers' blocks, named as the graphic equalizer's.
void SetUpEqualizerInputParams(ParamBlock& b);
