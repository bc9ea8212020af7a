// The table oscillators' phase and its second read point: the offset a width
// gives the second point, the value of the two-point waves, the step with its
// sync output, and the move that keeps the two points' distance.
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/OscTables.h"
#include "dsp/SaturatingCast.h"

namespace osc {

// The pulse's wave number in the five-wave oscillators.
constexpr int kWavePulse = 2;

// floor(cycles x period) brought into one period; 0 when not finite.
inline std::uint32_t PhaseOfCycles(double cycles, double period = 268435456.0)
{
    const double x = std::floor(cycles * period);
    if (!std::isfinite(x))
        return 0;
    double r = std::fmod(x, period);
    if (r < 0.0)
        r += period;
    return static_cast<std::uint32_t>(r);
}

// Second read point of a five-wave oscillator at width w: ahead of the phase
// by the pulse's low part, the triangle's slope split or the saw's and sine's
// added copy; on the phase itself outside 0..1.
inline std::uint32_t WidthPhase(int wave, double w, std::uint32_t phase)
{
    if (!(w >= 0.0 && w <= 1.0))
        return phase;
    double offset;
    if (wave == kWavePulse)
        offset = kHalfRange * (1.0 - w);
    else if (wave == kWaveTriangle)
        offset = kHalfRange * (1.0 - w / 2.0);
    else
        offset = kHalfRange * w;
    return static_cast<std::uint32_t>(SaturatingInt32(offset + phase)) & kPhaseMask;
}

// A five-wave oscillator's table wave from its two read points: pulse and
// triangle the difference of two saws (or triangles), sine and saw the sum
// with half the second.
inline double TwoPointValue(int wave, const double* t, std::uint32_t phase, std::uint32_t second)
{
    const std::uint32_t p = phase >> kTableShift;
    const std::uint32_t q = second >> kTableShift;
    if (wave == kWavePulse || wave == kWaveTriangle)
        return t[p] - t[q];
    return t[p] + 0.5 * t[q];
}

// One sample's step of both read points; returns the sync output, 1 when the
// phase wrapped into a new cycle, else 0.
inline double AdvancePhases(std::uint32_t& phase, std::uint32_t& second, std::int32_t increment)
{
    const std::uint32_t next = phase + static_cast<std::uint32_t>(increment);
    double sync;
    if (next >= kPhaseRange) {
        phase = next & kPhaseMask;
        sync = 1.0;
    } else {
        phase = next;
        sync = 0.0;
    }
    second = (second + static_cast<std::uint32_t>(increment)) & kPhaseMask;
    return sync;
}

// Moves the phase to `to`, the second point with it.
inline void MovePhases(std::uint32_t& phase, std::uint32_t& second, std::uint32_t to)
{
    second = (second - phase + to) & kPhaseMask;
    phase = to;
}

} // namespace osc
