// Five-band parametric equalizer (type 44): one-octave peaking bands whose
// frequencies and gains are parameters, in series, on the sum of both inputs
// (mono) or on each input (stereo).
#pragma once

#include "core/Module.h"
#include "dsp/PeakingChain.h"
#include "modules/faces/ParaEQ5Face.h"

class ParaEQ5 : public Module, public ParaEQ5Face {
public:
    static constexpr int kBands = 5;
    // Where the bands sit after a sample-rate change until their frequency
    // parameters come again.
    static constexpr double kStartFrequencies[kBands] = {60, 250, 1000.5, 2500, 8000};

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    double mSampleRate = 0.0;
    PeakingChain<kBands> mBands;
    ScaledInputPair mInputs{1.0};
    bool mStereo = false;
};

void DescribeParaEQ5(ModuleDescriptor& desc);
void SetUpParaEQ5Params(int firstParam, ModuleHost& host);
