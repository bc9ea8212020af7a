// Control-rate arithmetic the key-tracked filters share.
#pragma once

#include <cmath>
#include <cstdint>

// The pitch-index offset of key tracking: the key's distance from the
// reference pitch times the tracking amount, rounded (64-bit: the distance of
// two extreme pitches overflows an int).
inline double KeyTrackOffset(int pitch, std::int32_t reference, double amount)
{
    const std::int64_t dp = static_cast<std::int64_t>(pitch) - reference;
    return std::round(static_cast<double>(dp) * amount);
}

// A 0..1 amount moved by a modulation's value times its depth, clamped back
// into 0..1; a NaN gives 0.
inline double ModulatedUnitValue(double amount, double depth, double mod)
{
    const double r = amount + depth * mod;
    return r > 1.0 ? 1.0 : (r > 0.0 ? r : 0.0);
}

// The same for a modulation input; without one, the amount as set.
inline double ModulatedUnit(double amount, double depth, const double* mod)
{
    return mod ? ModulatedUnitValue(amount, depth, *mod) : amount;
}
