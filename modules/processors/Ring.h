// Two-channel ring modulator whose amount can be modulated by two control
// signals (type 7, "Ring Mod").
#pragma once

#include "core/Module.h"
#include "modules/faces/RingFace.h"

class Ring : public Module, public RingFace {
public:
    using Module::Module;

    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInputA1 = nullptr;
    const double* mInputA2 = nullptr;
    const double* mInputB1 = nullptr;
    const double* mInputB2 = nullptr;
    double mAmount = 1.0;
    const double* mAmountMod1 = nullptr;
    double mAmountDepth1 = 0.0;
    const double* mAmountMod2 = nullptr;
    double mAmountDepth2 = 0.0;
    // Shared by both channels; 0 (carriers pass unchanged) until the first
    // control tick.
    double mEffectiveAmount = 0.0;
};

void DescribeRing(ModuleDescriptor& desc);
void SetUpRingParams(int firstParam, ModuleHost& host);
