// Four mono inputs panned to a stereo pair (type 6).
#pragma once

#include "core/Module.h"
#include "modules/faces/MixerFace.h"

class Mixer : public Module, public MixerFace {
public:
    static constexpr int kChannels = 4;

    using Module::Module;

    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    // Null marks an unconnected channel, which ProcessSample skips.
    const double* mInputs[4] = {};
    double mLevels[4] = {0.5, 0.5, 0.5, 0.5};
    // 0.5 is the centre, where each side gets half of the channel.
    double mPans[4] = {0.5, 0.5, 0.5, 0.5};
    double mOutputLevel = 1.0;
};

void DescribeMixer(ModuleDescriptor& desc);
void SetUpMixerParams(int firstParam, ModuleHost& host);
