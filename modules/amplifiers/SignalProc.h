// Four channels that scale an audio input by a signed level and an optional
// control signal, and the sum of the four (type 9, "Signal Proc.").
#pragma once

#include "core/Module.h"

class SignalProc : public Module {
public:
    // Block parameter indices: channel n (0..3) has its input, level and
    // modulation source at kInput + 3n, kLevel + 3n and kMod + 3n.
    enum Param : unsigned { kInput = 0, kLevel = 1, kMod = 2, kChannelStride = 3, kParamCount = 12 };
    static constexpr int kChannels = 4;
    // Audio output of the sum, after the four channels.
    static constexpr int kSumOutput = 4;

    using Module::Module;

    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInputs[kChannels] = {};
    const double* mMods[kChannels] = {};
    double mLevels[kChannels] = {};
};

void DescribeSignalProc(ModuleDescriptor& desc);
void SetUpSignalProcParams(int firstParam, ModuleHost& host);
