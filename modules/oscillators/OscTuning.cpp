/*
 * Registers the tuning run's six records: coarse and fine as integers, then the pitch modulations'
 * four.
 */
#include "modules/oscillators/OscTuning.h"

#include "core/DisplayCallbacks.h"
#include "modules/ParamBlock.h"

void OscTuning::SetUp(ParamBlock& b, int first)
{
    b.Integer(first + kCoarse, 0.0, -24.0, 24.0);
    b.Integer(first + kFine, 0.0, -128.0, 128.0, DisplayPercentOf128);
    PitchMods::SetUp(b, first + kModDepth1);
}
