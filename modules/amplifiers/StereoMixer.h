// Four stereo input pairs summed to a stereo pair (type 46).
#pragma once

#include "core/Module.h"
#include "modules/faces/StereoMixerFace.h"

class StereoMixer : public Module, public StereoMixerFace {
public:
    static constexpr int kChannels = 4;

    using Module::Module;

    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    // Left and right selectors of each pair, null until they are set.
    const double* mLeftInputs[4] = {};
    const double* mRightInputs[4] = {};
    // One level per pair scales both of its sides.
    double mLevels[4] = {0.5, 0.5, 0.5, 0.5};
    // The left and right totals are scaled independently.
    double mOutputLeft = 1.0;
    double mOutputRight = 1.0;
};

void DescribeStereoMixer(ModuleDescriptor& desc);
void SetUpStereoMixerParams(int firstParam, ModuleHost& host);
