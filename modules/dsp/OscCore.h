// Shared core of the table oscillators: band-limited saw and triangle tables
// in 22 levels, phase increments by pitch, the choice of a table level from
// the increment, and the white-to-pink noise source. OscBase is the base
// class of the oscillator family built on it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "core/Pitch.h"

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
    // Filters white w and returns w + (pink - w) x mix, mix clamped to 0..1.
    double Next(double w, double mix);
};

} // namespace osc

class OscBase : public Module {
public:
    OscBase(ModuleDescriptor* desc, PolyVoice* voice, Tarnvale* plug);

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override = 0;
    void ProcessSample() override = 0;
    void SetPitchSource(const int* pitch) override { mPitch = pitch; }
    void SetParam(unsigned idx, double value) override = 0;

protected:
    // Increment of a pitch index; the table's ends beyond its range.
    std::int32_t IncrementFor(std::int32_t index) const;
    // The 4096-entry table for a wave at an increment.
    static const double* ChooseTable(int wave, std::int32_t increment);
    // One noise value, white (mix 0) to pink (mix 1).
    double NoiseSample(double mix);
    // trunc(pitch + pitch offset + depth 1 x modulation 1 + depth 2 x modulation 2),
    // unconnected modulations counting 0.
    std::int32_t PitchIndex() const;
    // floor(cycles x 2^28) brought into one cycle; 0 when not finite.
    static std::uint32_t PhaseOfCycles(double cycles);

    std::shared_ptr<const osc::IncrementTable> mIncrements;
    const int* mPitch = nullptr;
    const double* mPitchMod1 = nullptr;
    double mPitchMod1Depth = 0.0;
    const double* mPitchMod2 = nullptr;
    double mPitchMod2Depth = 0.0;
    std::int32_t mWave = 0;
    std::int32_t mCoarse = 0;
    std::int32_t mFine = 0;
    const double* mTable = nullptr; // none until the first control tick
    std::int32_t mPitchOffset = 0;  // coarse x 128 + fine
    std::uint32_t mPhase = 0;
    std::uint32_t mSecondPhase = 0;
    std::int32_t mIncrement = 0;
    osc::PinkFilter mPink;
};
