// Description and parameter set-up the filter types share. The key-tracked
// filters (ladder, K35, comb) lay out their blocks alike: mode, frequency and
// amount at 0 to 2, then from index 3 two levelled inputs, two frequency
// modulations with their depths, drive, key tracking and the amount's
// modulation depth and input.
#pragma once

class ModuleDescriptor;
class ParamBlock;

// Whether two types' parameters sit at the same block index (for asserting a
// shared layout).
constexpr bool SameIndex(unsigned a, unsigned b)
{
    return a == b;
}

// Type, filter category, two audio inputs, `outputs` audio outputs (two are
// named Left and Right), `mods` modulation inputs and `params` block
// parameters. The caller adds the ports' parameters and builds the names.
void DescribeFilter(ModuleDescriptor& d, int type, int outputs, int mods, int params);

// Level 1, input 1, level 2, input 2, then two modulation depths (in
// octaves) each with its input, from `firstLevel` on.
void SetUpInputAndModParams(ParamBlock& b, unsigned firstLevel);

// Indices 3 to 14 of the key-tracked filters' layout, named as the ladder's
// (the K35's and the comb's blocks assert the same values).
void SetUpKeyTrackedFilterParams(ParamBlock& b);

// Levels and inputs 1 and 2, then the channel mode, at indices 0 to 4 of the
// equalizers' blocks, named as the graphic equalizer's.
void SetUpEqualizerInputParams(ParamBlock& b);
