// Ten-band graphic equalizer (type 39): one-octave peaking bands at fixed
// frequencies from 30 Hz to 16 kHz, in series, on the sum of both inputs
// (mono) or on each input (stereo).
#pragma once

#include "core/Module.h"
#include "dsp/PeakingChain.h"

class EQ10 : public Module {
public:
    static constexpr int kBands = 10;
    static constexpr double kFrequencies[kBands] = {30, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

    // Block parameter indices; the gains run from the top band down.
    enum Param : unsigned {
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kChannelMode,
        kGain16000,
        kGain8000,
        kGain4000,
        kGain2000,
        kGain1000,
        kGain500,
        kGain250,
        kGain125,
        kGain60,
        kGain30,
        kParamCount
    };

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
