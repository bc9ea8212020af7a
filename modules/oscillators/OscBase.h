// Base class of the table oscillators: pitch, tuning, wave choice and phase
// on the shared tables.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "dsp/OscTables.h"
#include "modules/oscillators/OscTuning.h"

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
    // trunc(pitch + tuning + the pitch modulations).
    std::int32_t PitchIndex() const;
    // ResolveInput for the shared parameter runs' SetParam.
    auto InputResolver() const
    {
        return [this](double position, int kind) { return ResolveInput(position, kind); };
    }

    std::shared_ptr<const osc::IncrementTable> mIncrements;
    const int* mPitch = nullptr;
    OscTuning mTuning;
    std::int32_t mWave = 0;
    const double* mTable = nullptr; // none until the first control tick
    std::uint32_t mPhase = 0;
    std::uint32_t mSecondPhase = 0;
    std::int32_t mIncrement = 0;
    osc::PinkFilter mPink;
};
