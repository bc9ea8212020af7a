#include "dsp/ResonatorBand.h"

#include <algorithm>
#include <cmath>

#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"

namespace {

// A NaN or an infinity would stay in the recursion for good: it restarts from 0.
inline double Guard(double v, double offset)
{
    return std::isfinite(v) ? v + offset : 0.0;
}

} // namespace

ResonatorTable::ResonatorTable(double rate) : sampleRate(rate)
{
    for (std::int32_t i = 0; i <= kPitchMax; ++i)
        w[i] = std::min(PitchToFrequency(i) * (2.0 * std::numbers::pi) / rate, kMaxAngle);
}

void ResonatorBand::Init(double sampleRate)
{
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        table.reset();
    else if (!table || table->sampleRate != sampleRate)
        table = SharedTableForRate<ResonatorTable>(sampleRate);
    g = c1 = c2 = 0.0;
    pitch = 0;
    cachedIndex = -1;
    ClearState();
}

void ResonatorBand::SetPitch(double m)
{
    if (m != m)
        m = 0.0;
    // Clamped before the comparison, so that modulation beyond the table's
    // ends costs no recomputation.
    const std::int32_t index = std::clamp(SaturatingInt32(std::floor(m) + pitch), 0, kPitchMax);
    if (index == cachedIndex || !table)
        return;
    cachedIndex = index;
    const double w = table->w[index];
    const double b = 0.25 * std::sin(w);
    const double k = 1.0 / (1.0 + b);
    g = 2.0 * b * k;
    c1 = 2.0 * std::cos(w) * k;
    c2 = (b - 1.0) * k;
}

void ResonatorBand::ClearState()
{
    x1 = x2 = y1 = y2 = 0.0;
    offset = 1e-13;
}

double ResonatorBand::Process(double x)
{
    const double in = Guard(x, offset);
    x1 = Guard(x1, offset);
    x2 = Guard(x2, offset);
    y1 = Guard(y1, offset);
    y2 = Guard(y2, offset);
    offset = -offset;
    const double y = g * (in - x2) + c1 * y1 + c2 * y2;
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = y;
    return y;
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(ResonatorTable);
