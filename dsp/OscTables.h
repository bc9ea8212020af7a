// Shared core of the table oscillators: band-limited saw and triangle tables
// in 22 levels, phase increments by pitch, the choice of a table level from
// the increment, and the white-to-pink noise source.
#pragma once

#include <cstdint>
#include <memory>

#include "tuning/Pitch.h"

namespace osc {

constexpr int kTableSize = 4096;
constexpr int kLevels = 22;
constexpr int kTopLevel = 21;
constexpr int kTableShift = 16;                    // table index = phase >> 16
constexpr std::uint32_t kPhaseRange = 0x10000000u; // one cycle
constexpr std::uint32_t kHalfRange = 0x08000000u;  // half a cycle
constexpr std::uint32_t kPhaseMask = 0x0FFFFFFFu;

// Wave numbers the table choice knows; the oscillators share them.
constexpr int kWaveSine = 0;
constexpr int kWaveTriangle = 3;

// Harmonics in the tables of each level: nearest integer to 2048 / sqrt(2)^level.
constexpr int kHarmonics[kLevels] = {2048, 1448, 1024, 724, 512, 362, 256, 181, 128, 91, 64,
                                     45,   32,   23,   16,  11,  8,   6,   4,   3,   2,  1};

struct WaveTables {
    double saw[kLevels][kTableSize];
    double triangle[kLevels][kTableSize];
};

// The process-wide tables; the first call builds them while other callers wait.
const WaveTables& GetWaveTables();

// Phase increment per sample of each FinePitch 0..kPitchMax at one sample rate.
struct IncrementTable {
    explicit IncrementTable(double rate);
    double sampleRate;
    std::int32_t increment[kPitchMax + 1];
};

// Level of the band-limited tables for a phase increment: one level more for
// every half octave above one table step per sample, at most kTopLevel.
int TableLevel(std::int32_t increment);

// The process-wide noise generator: state x 16807 with 32-bit wrap-around,
// starting at 1, stepped atomically.
constexpr std::uint32_t NextNoiseState(std::uint32_t state)
{
    return state * 16807u;
}
// Steps the shared state and returns the new state as a signed value.
std::int32_t StepNoiseState();
constexpr double kNoiseScale = 4.6566129e-10;

// The pink filter of one noise source and the white-to-pink blend.
struct PinkFilter {
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    // Filters white w and returns the pink value.
    double Pink(double w);
    // Filters white w and returns w + (pink - w) x mix, mix clamped to 0..1.
    double Next(double w, double mix);
};

} // namespace osc
