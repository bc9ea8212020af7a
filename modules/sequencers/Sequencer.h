// Eight-step control-voltage sequencer driven by an external clock gate,
// with reset, loop and a stop input that replaces the step value once the
// sequence has ended (type 17).
#pragma once

#include "core/Module.h"
#include "dsp/StepMachine.h"
#include "modules/faces/SequencerFace.h"

class Sequencer : public Module, public SequencerFace {
public:
    using Module::Module;

    void ControlTick(bool sounding) override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    std::int32_t CurrentStep() const { return mMachine.CurrentStep(); }

private:
    const double* mClock = nullptr;
    const double* mReset = nullptr;
    const double* mStopInput = nullptr;
    double mValues[kMaxSteps] = {};
    double mLastClock = 0.0, mLastReset = 0.0;
    StepMachine mMachine{kMaxSteps};
};

void DescribeSequencer(ModuleDescriptor& desc);
void SetUpSequencerParams(int firstParam, ModuleHost& host);
