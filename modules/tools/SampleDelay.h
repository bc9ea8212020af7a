// Six audio channels, each delayed by 1 to 15 samples as seen downstream
// (type 16, "Sample Delay"): a ring of 16 samples per channel.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "modules/faces/SampleDelayFace.h"

class SampleDelay : public Module, public SampleDelayFace {
public:
    static constexpr int kRingSize = 16;
    static constexpr std::int32_t kMaxDelay = 14; // shown "15"

    using Module::Module;

    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInputs[kChannels] = {};
    std::int32_t mDelays[kChannels] = {};
    double mRings[kChannels][kRingSize] = {};
    std::int32_t mWriteIndex[kChannels] = {};
};

void DescribeSampleDelay(ModuleDescriptor& desc);
void SetUpSampleDelayParams(int firstParam, ModuleHost& host);
