// Three tuned band-pass resonators (types 30 and 43) fed in parallel by the
// sum of two inputs, moved together by two pitch modulations at control
// rate, mixed with the dry input. The mono form also offers each resonator
// as an output; the stereo form runs three per channel.
#pragma once

#include <span>

#include "core/Module.h"
#include "dsp/ResonatorBand.h"
#include "dsp/ScaledInputPair.h"
#include "modules/faces/ResonatorsFace.h"

class Resonators : public Module, public ResonatorsFace {
public:
    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

protected:
    static constexpr double kWetScale = 0.3;

    // Retunes the bands while sounding; clears their ringing once when the
    // voice stops sounding.
    void TickBands(std::span<ResonatorBand> bands, bool sounding);

    bool mWasSounding = false;
    double mMix = 0.5;
    ScaledInputPair mInputs{0.5};
    ScaledInputPair mPitchMods{0.0};
    ResonatorBand mBands[3];
};

class StereoResonators : public Resonators {
public:
    using Resonators::Resonators;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    // Left A, B, C, then right A, B, C.
    ResonatorBand mStereoBands[6];
};

void DescribeResonators(ModuleDescriptor& desc);
void DescribeStereoResonators(ModuleDescriptor& desc);
// Shared by types 30 and 43.
void SetUpResonatorsParams(int firstParam, ModuleHost& host);
