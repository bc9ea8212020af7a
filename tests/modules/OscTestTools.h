// Reference formulas the table oscillators' tests share: the phase increment
// of a pitch, the frequency an increment plays, the band-limited table level
// of an increment, and the pulses of a sync output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tuning/Pitch.h"

namespace tv::test {

// trunc(frequency x 2^28 / rate): the increment of a FinePitch index.
inline std::int32_t Increment(int pitch, double rate)
{
    return static_cast<std::int32_t>(std::trunc(PitchToFrequency(pitch) * 268435456.0 / rate));
}

// The frequency an increment plays.
inline double Played(double inc, double rate)
{
    return inc * rate / 268435456.0;
}

// Level of the band-limited tables for an increment, by the half-octave rule.
inline int LevelFor(std::int32_t inc)
{
    double h = inc >> 16;
    int level = 0;
    while (h > 1.0) {
        h *= std::sqrt(0.5);
        ++level;
    }
    return std::min(level, 21);
}

// Sample indices at which a published sync output is 1; every other value
// must be 0.
inline std::vector<long> SyncPulses(const std::vector<double>& sync)
{
    std::vector<long> at;
    for (std::size_t i = 0; i < sync.size(); ++i) {
        if (sync[i] == 1.0)
            at.push_back(static_cast<long>(i));
        else
            EXPECT_EQ(sync[i], 0.0) << "at " << i;
    }
    return at;
}

// Mean frequency from the first to the last sync pulse; 0 with fewer than two.
inline double PulseFrequency(const std::vector<double>& sync, double rate)
{
    const std::vector<long> at = SyncPulses(sync);
    if (at.size() < 2)
        return 0.0;
    return static_cast<double>(at.size() - 1) * rate / static_cast<double>(at.back() - at.front());
}

} // namespace tv::test
