// Base class of the table oscillators: pitch, tuning, wave choice and phase
// on the shared tables.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "modules/dsp/OscTables.h"

class OscBase : public Module {
public:
    OscBase(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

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
