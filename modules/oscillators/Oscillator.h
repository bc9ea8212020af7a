// Band-limited oscillator (type 1): sine, saw, pulse, triangle and noise, a
// width with modulation, coarse and fine tuning, two pitch modulations, gate
// restart at a settable phase, a sync input and a sync output.
#pragma once

#include <cstdint>

#include "modules/oscillators/OscBase.h"

class Oscillator : public OscBase {
public:
    // Block parameter indices.
    enum Param : unsigned {
        kWave,
        kWidth,
        kWidthModDepth,
        kWidthMod,
        kCoarse,
        kFine,
        kPitchMod1Depth,
        kPitchMod1,
        kPitchMod2Depth,
        kPitchMod2,
        kSyncIn,
        kStartPhase,
        kPhaseMod,
        kGate,
        kParamCount
    };

    enum Wave : std::int32_t { kSine = 0, kSaw = 1, kPulse = 2, kTriangle = 3, kNoise = 4 };

    Oscillator(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    double mWidth = 0.0;
    const double* mWidthMod = nullptr;
    double mWidthModDepth = 0.0;
    double mStartPhase = 0.0; // 0..1 of a cycle
    const double* mSyncIn = nullptr;
    const double* mPhaseMod = nullptr;
    const double* mGate = nullptr;
    double mEffectiveWidth = 0.0;
    double mLastGate = 0.0;
    std::uint32_t mResetPhase = 0;
    bool mResetPending = false;
};

void DescribeOscillator(ModuleDescriptor& desc);
void SetUpOscillatorParams(int firstParam, ModuleHost& host);
