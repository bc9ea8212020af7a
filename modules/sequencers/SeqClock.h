// Gate utility for driving the sequencers (type 48): an internal clock that
// runs while a run switch or gate is on, two gate switches, a join of three
// gates and two comparators that turn a control input into a gate.
#pragma once

#include "core/Module.h"
#include "dsp/StepClock.h"
#include "modules/faces/SeqClockFace.h"

class SeqClock : public Module, public SeqClockFace {
public:
    static constexpr int kJoinInputs = 3;

    using Module::Module;

    void ControlTick(bool sounding) override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    bool Running() const { return mRunning; }
    bool Switch1On() const { return mSwitch1On; }

private:
    const double* mRunGate = nullptr;
    const double* mGateInput1 = nullptr;
    const double* mSwitch1Gate = nullptr;
    const double* mGateInput2 = nullptr;
    const double* mSwitch2Gate = nullptr;
    const double* mJoin[kJoinInputs] = {};
    const double* mComparatorA = nullptr;
    double mThresholdA = 0.0;
    const double* mComparatorB = nullptr;
    double mThresholdB = 0.0;
    bool mRunning = false;
    bool mSwitch1On = false, mSwitch2On = false;
    StepClock mClock;
    double mLastRunGate = 0.0, mLastSwitch1Gate = 0.0, mLastSwitch2Gate = 0.0;
};

void DescribeSeqClock(ModuleDescriptor& desc);
void SetUpSeqClockParams(int firstParam, ModuleHost& host);
