// Ten-band graphic equalizer (type 39): one-octave peaking bands at fixed
// frequencies from 30 Hz to 16 kHz, in series, on the sum of both inputs
// (mono) or on each input (stereo).
#pragma once

#include "core/Module.h"
#include "dsp/PeakingChain.h"
#include "modules/faces/EQ10Face.h"

class EQ10 : public Module, public EQ10Face {
public:
    static constexpr int kBands = 10;
    static constexpr double kFrequencies[kBands] = {30, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    PeakingChain<kBands> mBands;
    ScaledInputPair mInputs{1.0};
    bool mStereo = false;
};

void DescribeEQ10(ModuleDescriptor& desc);
void SetUpEQ10Params(int firstParam, ModuleHost& host);
