// What the two clocked step switches share (Seq. Switch and Audio Switch):
// the parameter layout, the step machine in its full form with the internal
// clock, the gate outputs and the step and clock LEDs. Each switch passes the
// current step's input in its own way.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "dsp/StepClock.h"
#include "dsp/StepMachine.h"
#include "modules/faces/StepSwitchFace.h"

class StepSwitch : public Module, public StepSwitchFace {
public:
    // With an external clock each step lights the clock LED for about half of this.
    static constexpr std::int32_t kExternalLedTicks = 250;

    // inputKind: the kind of the stop input and the eight step inputs.
    StepSwitch(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host, int inputKind);

    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    std::int32_t CurrentStep() const { return mMachine.CurrentStep(); }

protected:
    // The step machine's part of a control tick: publishes and clears the
    // gates, detects the rises, steps and pulses, counts the internal clock down.
    void RunMachine();
    // The stop input's value once the sequence ended with a stop input connected.
    bool PassesStopInput() const { return mStopInput && mMachine.Stopped(); }

    const double* mClockInput = nullptr;
    const double* mResetInput = nullptr;
    const double* mStopInput = nullptr;
    const double* mInputs[kMaxSteps] = {};
    double mLastClock = 0.0, mLastReset = 0.0;
    StepMachine mMachine{kMaxSteps};
    StepClock mClock;

private:
    int mInputKind;
};

// The describe convention for both switches: inputKind control (type 18) or audio (type 20).
void DescribeStepSwitch(ModuleDescriptor& desc, int inputKind);
// The identical parameter block of both switches.
void SetUpStepSwitchParams(int firstParam, ModuleHost& host);
