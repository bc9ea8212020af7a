// Two slew filters and two two-input adders for control signals (type 21,
// "LAG/Adder"). The lags run at every control tick, sounding or not.
#pragma once

#include "core/Module.h"
#include "modules/faces/LAGAdderFace.h"

class LAGAdder : public Module, public LAGAdderFace {
public:
    // One lag: the Audio EQ Cookbook's second-order low-pass with
    // Q = 1/sqrt(2) at w = (1 - rate)^6 pi/2 radians per control tick.
    struct Lag {
        double c1 = 0.0, c2 = 0.0, b0 = 0.0, b1 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        void SetRate(double rate);
        double Step(double u);
    };

    using Module::Module;

    void ControlTick(bool sounding) override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInputA = nullptr;
    const double* mInputB = nullptr;
    const double* mInputC1 = nullptr;
    double mLevelC1 = 0.0;
    const double* mInputC2 = nullptr;
    double mLevelC2 = 0.0;
    const double* mInputD1 = nullptr;
    double mLevelD1 = 0.0;
    const double* mInputD2 = nullptr;
    double mLevelD2 = 0.0;
    Lag mLags[2];
};

void DescribeLAGAdder(ModuleDescriptor& desc);
void SetUpLAGAdderParams(int firstParam, ModuleHost& host);
