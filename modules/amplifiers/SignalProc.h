// Four channels that scale an audio input by a signed level and an optional
// control signal, and the sum of the four (type 9, "Signal Proc.").
#pragma once

#include "core/Module.h"
#include "modules/faces/SignalProcFace.h"

class SignalProc : public Module, public SignalProcFace {
public:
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
