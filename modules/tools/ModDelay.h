// Three control-rate tools in one slot (type 38, "Mod.Delay/M2G"): a delay
// of the mix of two control inputs by up to 5000 control ticks with
// feedback, an adder of two more, and two comparators that turn a control
// input into a gate while it is at or above a threshold.
#pragma once

#include "core/Module.h"
#include "dsp/DelayBuffer.h"
#include "modules/faces/ModDelayFace.h"

class ModDelay : public Module, public ModDelayFace {
public:
    // Length of the line in control ticks (5 seconds).
    static constexpr int kLineTicks = 5000;

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

private:
    DelayBuffer mLine;
    const double* mDelayInput1 = nullptr;
    double mDelayGain1 = 0.0;
    const double* mDelayInput2 = nullptr;
    double mDelayGain2 = 0.0;
    double mFeedback = 0.0;
    const double* mAdderInput1 = nullptr;
    double mAdderGain1 = 0.0;
    const double* mAdderInput2 = nullptr;
    double mAdderGain2 = 0.0;
    const double* mCompareA = nullptr;
    double mThresholdA = 0.0;
    const double* mCompareB = nullptr;
    double mThresholdB = 0.0;
};

void DescribeModDelay(ModuleDescriptor& desc);
void SetUpModDelayParams(int firstParam, ModuleHost& host);
