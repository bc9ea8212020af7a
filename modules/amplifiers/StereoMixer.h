// Four stereo input pairs summed to a stereo pair (type 46).
#pragma once

#include "core/Module.h"

class StereoMixer : public Module {
public:
    // Block parameter indices: channel n (0..3) has its level and its left and
    // right inputs at kLevel + 3n, kInputLeft + 3n and kInputRight + 3n.
    enum Param : unsigned {
        kLevel = 0,
        kInputLeft = 1,
        kInputRight = 2,
        kChannelStride = 3,
        kOutputLeft = 12,
        kOutputRight = 13,
        kParamCount = 14
    };
    static constexpr int kChannels = 4;

    using Module::Module;

    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mLeftInputs[4] = {};
    const double* mRightInputs[4] = {};
    double mLevels[4] = {0.5, 0.5, 0.5, 0.5};
    double mOutputLeft = 1.0;
    double mOutputRight = 1.0;
};

void DescribeStereoMixer(ModuleDescriptor& desc);
void SetUpStereoMixerParams(int firstParam, ModuleHost& host);
