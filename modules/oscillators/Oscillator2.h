// Two band-limited oscillators A and B in one slot (type 25), each with the
// Oscillator's five waves, its own width, coarse and fine tuning and one pitch
// modulation, both on the same pitch; an audio and a sync output each.
#pragma once

#include <cstdint>

#include "modules/faces/Oscillator2Face.h"
#include "modules/oscillators/OscBase.h"

class Oscillator2 : public OscBase, public Oscillator2Face {
public:
    enum Wave : std::int32_t { kSine = 0, kSaw = 1, kPulse = 2, kTriangle = 3, kNoise = 4 };

    Oscillator2(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    // Oscillator A lives in OscBase's fields, B in these; each tuning takes
    // its oscillator's pitch modulation as its modulation 1.
    OscTuning mTuningB;
    std::int32_t mWaveB = 0;
    double mWidthA = 0.0;
    double mWidthB = 0.0;
    const double* mTableB = nullptr; // none until the first control tick
    std::uint32_t mPhaseB = 0;
    std::uint32_t mSecondPhaseB = 0;
    std::int32_t mIncrementB = 0;
    bool mNoiseNeeded = false;
};

void DescribeOscillator2(ModuleDescriptor& desc);
void SetUpOscillator2Params(int firstParam, ModuleHost& host);
