// Five-band parametric equalizer (type 44): one-octave peaking bands whose
// frequencies and gains are parameters, in series, on the sum of both inputs
// (mono) or on each input (stereo).
#pragma once

#include "core/Module.h"
#include "dsp/PeakingChain.h"

class ParaEQ5 : public Module {
public:
    static constexpr int kBands = 5;
    // Where the bands sit after a sample-rate change until their frequency
    // parameters come again.
    static constexpr double kStartFrequencies[kBands] = {60, 250, 1000.5, 2500, 8000};

    // Block parameter indices: band k's frequency at kFrequency1 + 2k, its
    // gain at kGain1 + 2k.
    enum Param : unsigned {
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kChannelMode,
        kFrequency1,
        kGain1,
        kFrequency2,
        kGain2,
        kFrequency3,
        kGain3,
        kFrequency4,
        kGain4,
        kFrequency5,
        kGain5,
        kParamCount
    };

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
