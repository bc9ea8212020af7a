#include "dsp/PitchAngleTable.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/SharedRateTables.h"

PitchAngleTable::PitchAngleTable(double rate) : sampleRate(rate)
{
    for (std::int32_t i = 0; i <= kPitchMax; ++i)
        w[i] = PitchToFrequency(i) * (2.0 * std::numbers::pi) / rate;
}

std::shared_ptr<const PitchAngleTable> PitchAngleTable::ForRate(double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate))
        return nullptr;
    return SharedTableForRate<PitchAngleTable>(rate);
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(PitchAngleTable);
