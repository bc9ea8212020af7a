// Five small gate processors run once per control block (type 22): two
// retriggerable gate stretchers with a modulated length, two clock dividers
// that pass every n-th rise and a join that adds four gates.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "modules/faces/GateToolsFace.h"

class GateTools : public Module, public GateToolsFace {
public:
    static constexpr double kMaxLengthMs = 5000.0;

    using Module::Module;

    void ControlTick(bool sounding) override;
    void SetParam(unsigned idx, double value) override;

private:
    // One retriggerable stretcher: high for its length in blocks after each rise.
    struct Stretcher {
        const double* gate = nullptr;
        const double* mod = nullptr;
        double depthMs = 0.0;
        double lengthMs = 0.0;
        double last = 0.0;
        std::int32_t count = 0;
        double Tick();
    };
    // One divider: a pulse on every (divider + 1)-th rise.
    struct Divider {
        const double* clock = nullptr;
        double last = 0.0;
        std::int32_t divider = 0;
        std::int32_t count = 0;
        double Tick();
    };

    Stretcher mStretchers[2];
    Divider mDividers[2];
    const double* mJoin[4] = {};
};

void DescribeGateTools(ModuleDescriptor& desc);
void SetUpGateToolsParams(int firstParam, ModuleHost& host);
