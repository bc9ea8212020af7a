// Two scale-and-offset stages and two multipliers for control signals
// (type 15, "Voltage Proc.").
#pragma once

#include "core/Module.h"
#include "modules/faces/VoltageProcFace.h"

// A null input pointer means unconnected. The helpers then fall back to the offset for A and B, to
// 0 for C and D without a first input, or to no second factor.
class VoltageProc : public Module, public VoltageProcFace {
public:
    using Module::Module;

    // When sounding is false, the whole tick is skipped.
    void ControlTick(bool sounding) override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInputA = nullptr;
    double mScaleA = 0.0;
    double mOffsetA = 0.0;
    const double* mInputB = nullptr;
    double mScaleB = 0.0;
    double mOffsetB = 0.0;
    const double* mInputC1 = nullptr;
    const double* mInputC2 = nullptr;
    double mLevelC = 0.0;
    const double* mInputD1 = nullptr;
    const double* mInputD2 = nullptr;
    double mLevelD = 0.0;
};

void DescribeVoltageProc(ModuleDescriptor& desc);
void SetUpVoltageProcParams(int firstParam, ModuleHost& host);
