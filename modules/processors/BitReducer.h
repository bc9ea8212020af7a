// Two-channel quantiser with a modulatable bit depth (type 33, "Bit Reducer").
#pragma once

#include "core/Module.h"
#include "modules/faces/BitReducerFace.h"

class BitReducer : public Module, public BitReducerFace {
public:
    static constexpr int kChannels = 2;

    using Module::Module;

    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

    // Steps across -scale..+scale for a bits value b in 0..1: 2^(2^(4b)) - 1.
    static double StepCount(double b);

private:
    const double* mInputs[kChannels] = {};
    const double* mBitsMods[kChannels] = {};
    double mGains[kChannels] = {1.0, 1.0};
    double mBits[kChannels] = {0.5, 0.5};
    double mDepths[kChannels] = {};
    double mScales[kChannels] = {1.0, 1.0};
    double mInverseScales[kChannels] = {1.0, 1.0};
    double mSteps[kChannels] = {1.0, 1.0};
    double mInverseSteps[kChannels] = {1.0, 1.0};
};

// The bit depth 2^(4 x value), two decimals.
void DisplayBits(double x, char* text);

void DescribeBitReducer(ModuleDescriptor& desc);
void SetUpBitReducerParams(int firstParam, ModuleHost& host);
