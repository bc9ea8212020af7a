// Two-input stereo amplifier with level and pan modulation (type 5).
#pragma once

#include "core/Module.h"
#include "modules/faces/AmplifierFace.h"

class Amplifier : public Module, public AmplifierFace {
public:
    using Module::Module;

    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInputA = nullptr;
    double mLevelA = 1.0;
    const double* mInputB = nullptr;
    double mLevelB = 1.0;
    double mPanA = 0.5;
    const double* mPanModA = nullptr;
    double mPanDepthA = 0.0;
    double mPanB = 0.5;
    const double* mPanModB = nullptr;
    double mPanDepthB = 0.0;
    const double* mLevelModA = nullptr;
    double mLevelDepthA = 0.0;
    const double* mLevelModB = nullptr;
    double mLevelDepthB = 0.0;
    bool mSeparate = false; // "A|B": each modulator acts on its own input
};

void DescribeAmplifier(ModuleDescriptor& desc);
void SetUpAmplifierParams(int firstParam, ModuleHost& host);
