// White and pink noise with two sample-and-hold channels (type 14, "Sample +
// Hold"): per control block each channel samples its input and holds it,
// triggered by a rise of its gate or, with no gate connected, by its own
// clock counted in control ticks.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "dsp/OscTables.h"
#include "dsp/StepClock.h"
#include "modules/faces/SHNoiseFace.h"

class SHNoise : public Module, public SHNoiseFace {
public:
    static constexpr int kChannels = 2;
    static_assert(kDisplayCount == kChannels, "one LED per channel");
    // Control ticks of the LED cycle after a gate trigger.
    static constexpr std::int32_t kTriggerTicks = 250;

    using Module::Module;

    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    // Clock rate of channel i in Hz: the period in control ticks, keeping
    // the place in the clock cycle.
    void SetClockRate(int i, double rate);

private:
    double mWhiteLevel = 0.0;
    double mPinkLevel = 0.0;
    const double* mGate[kChannels] = {};
    const double* mInput[kChannels] = {};
    double mLastGate[kChannels] = {};
    // Each channel's own clock, also the LED's countdown after a gate trigger.
    StepClock mClocks[kChannels];
    osc::PinkFilter mPink;
};

void DescribeSHNoise(ModuleDescriptor& desc);
void SetUpSHNoiseParams(int firstParam, ModuleHost& host);
