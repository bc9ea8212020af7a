// Four mono inputs panned to a stereo pair (type 6).
#pragma once

#include "core/Module.h"

class Mixer : public Module {
public:
    // Block parameter indices: channel n (0..3) has its level, input and pan
    // at kLevel + 3n, kInput + 3n and kPan + 3n.
    enum Param : unsigned { kLevel = 0, kInput = 1, kPan = 2, kChannelStride = 3, kOutputLevel = 12, kParamCount = 13 };
    static constexpr int kChannels = 4;

    using Module::Module;

    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInputs[4] = {};
    double mLevels[4] = {0.5, 0.5, 0.5, 0.5};
    double mPans[4] = {0.5, 0.5, 0.5, 0.5};
    double mOutputLevel = 1.0;
};

void DescribeMixer(ModuleDescriptor& desc);
void SetUpMixerParams(int firstParam, ModuleHost& host);
