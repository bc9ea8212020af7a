// Sixteen-step trigger sequencer with four lines A to D (type 23): each
// line's pattern is a 16-bit mask in one parameter, and at every step each
// line whose bit is set pulses its gate. Driven by an external clock with a
// divider, a reset, a loop switch and a step count.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "dsp/StepMachine.h"
#include "modules/faces/BeatSeqFace.h"

class BeatSeq : public Module, public BeatSeqFace {
public:
    static constexpr int kLines = 4;

    using Module::Module;

    void ControlTick(bool sounding) override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    std::int32_t CurrentStep() const { return mMachine.CurrentStep(); }

private:
    const double* mClock = nullptr;
    const double* mReset = nullptr;
    std::uint16_t mLines[kLines] = {}; // bit i: the line pulses at step i
    double mLastClock = 0.0, mLastReset = 0.0;
    StepMachine mMachine{kMaxSteps};
};

void DescribeBeatSeq(ModuleDescriptor& desc);
void SetUpBeatSeqParams(int firstParam, ModuleHost& host);
