/*
 * Writes the four parameter records of a pitch-modulation run, each depth displayed in octaves and
 * each followed by its input selector.
 */
#include "modules/oscillators/PitchMods.h"

#include "core/DisplayCallbacks.h"
#include "modules/ParamBlock.h"

void PitchMods::SetUp(ParamBlock& b, int first)
{
    b.Double(first + kDepth1, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(first + kInput1);
    b.Double(first + kDepth2, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(first + kInput2);
}
