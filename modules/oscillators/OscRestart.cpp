/*
 * Registers the restart run's four parameter records at consecutive block indices, starting from
 * the given first index.
 */
#include "modules/oscillators/OscRestart.h"

#include "core/DisplayCallbacks.h"
#include "modules/ParamBlock.h"

void OscRestart::SetUp(ParamBlock& b, int first)
{
    b.Selector(first + kSyncIn);
    b.Double(first + kStartPhase, 0.0, 0.0, 1.0, 1.0 / 360.0, 1.0, DisplayDegrees);
    b.Selector(first + kPhaseMod);
    b.Selector(first + kGate);
}
