// Audio sample-and-hold (type 8, "Audio S/H"): samples an audio input twice
// per cycle of a pitch-driven 28-bit phase, at two points half a cycle apart,
// and crossfades the held values with band-limited weight tables so that the
// steps do not alias; a tonality setting morphs the weighting toward the
// shape tables. A sync output pulses when the phase wraps.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "dsp/OscTables.h"
#include "modules/faces/AudioSHFace.h"

class AudioSH : public Module, public AudioSHFace {
public:
    static constexpr std::uint32_t kPhaseMask = 0x0FFFFFFFu; // one cycle: 2^28
    static constexpr std::uint32_t kHalfCycle = 0x08000000u;
    static constexpr std::uint32_t kQuarterCycle = 0x04000000u;

    AudioSH(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetPitchSource(const int* pitch) override { mPitchSource = pitch; }
    void SetParam(unsigned idx, double value) override;

private:
    std::shared_ptr<const osc::IncrementTable> mIncrements;
    const int* mPitchSource = nullptr;
    const double* mInput = nullptr;
    double mTonality = 1.0;
    const double* mPitchMod1 = nullptr;
    double mPitchDepth1 = 0.0;
    const double* mPitchMod2 = nullptr;
    double mPitchDepth2 = 0.0;
    std::int32_t mPitch = 0;
    std::int32_t mTune = 0;
    std::int32_t mFixedPitch = kPitchMax;
    bool mFixed = false;
    // None until the first control tick: the module is silent until then.
    const double* mWeight = nullptr;
    const double* mShape = nullptr;
    std::int32_t mPitchOffset = 0; // pitch x 128 + tune
    std::uint32_t mPhase1 = 0;
    std::uint32_t mPhase2 = 0;
    std::int32_t mIncrement = 0;
    double mHeld1 = 0.0;
    double mHeld2 = 0.0;
    bool mArmed1 = false;
    bool mArmed2 = false;
};

void DescribeAudioSH(ModuleDescriptor& desc);
void SetUpAudioSHParams(int firstParam, ModuleHost& host);
