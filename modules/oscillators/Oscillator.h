// Band-limited oscillator (type 1): sine, saw, pulse, triangle and noise, a
// width with modulation, coarse and fine tuning, two pitch modulations, gate
// restart at a settable phase, a sync input and a sync output.
#pragma once

#include <cstdint>

#include "modules/faces/OscillatorFace.h"
#include "modules/oscillators/RestartingOsc.h"

class Oscillator : public RestartingOsc<OscillatorFace> {
public:
    enum Wave : std::int32_t { kSine = 0, kSaw = 1, kPulse = 2, kTriangle = 3, kNoise = 4 };

    Oscillator(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    bool BindRun(RunBinder& binder) override;
    bool RunsDependOn(unsigned idx) const override { return idx == kWave; }
    void ProcessRun(int n) override;
    void SetParam(unsigned idx, double value) override;
    bool IdleTicksCanWait() const override { return true; } // an idle tick does nothing

private:
    // The table wave at the two read points.
    double TableWave(std::uint32_t phase, std::uint32_t second) const
    {
        return osc::TwoPointValue(mWave, mTable, phase, second);
    }

    double mWidth = 0.0;
    const double* mWidthMod = nullptr;
    double mWidthModDepth = 0.0;
    double mEffectiveWidth = 0.0;
};

void DescribeOscillator(ModuleDescriptor& desc);
void SetUpOscillatorParams(int firstParam, ModuleHost& host);
