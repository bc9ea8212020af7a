// Two cross-faders, each blending one audio input into another under an
// optional control signal (type 11).
#pragma once

#include "core/Module.h"
#include "modules/faces/BlenderFace.h"

class Blender : public Module, public BlenderFace {
public:
    using Module::Module;

    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInputA1 = nullptr;
    const double* mInputA2 = nullptr;
    const double* mInputB1 = nullptr;
    const double* mInputB2 = nullptr;
    const double* mBlendModA = nullptr;
    double mBlendA = 0.0;
    const double* mBlendModB = nullptr;
    double mBlendB = 0.0;
};

void DescribeBlender(ModuleDescriptor& desc);
void SetUpBlenderParams(int firstParam, ModuleHost& host);
