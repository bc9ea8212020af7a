// Stereo reverberator (type 35): a pre-delay, three all-pass diffusers and
// four damped feedback combs per channel. "Mono" sums the inputs into one
// diffuser chain that feeds both channels' combs; "Stereo" runs each input
// through its own chain and combs. A width setting cross-mixes the two banks,
// and the result is mixed with the dry input.
#pragma once

#include "dsp/ScaledInputPair.h"
#include "core/Module.h"
#include "dsp/Biquad.h"
#include "dsp/DelayBuffer.h"
#include "modules/faces/ReverbFace.h"

class Reverb : public Module, public ReverbFace {
public:
    static constexpr int kDiffusers = 3;
    static constexpr int kLines = 4;
    // Nominal lengths in milliseconds, [element][channel], scaled by the size.
    static constexpr double kDiffuserMs[kDiffusers][2] = {{98, 100}, {33, 32}, {11, 10}};
    static constexpr double kLineMs[kLines][2] = {{37, 39}, {43, 41}, {49, 47}, {53, 51}};

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    // The all-pass step of diffuser d on v (read before write: the buffer's
    // full delay).
    double Diffuse(DelayBuffer& d, double v) const;
    // Channel c's combs fed with v; returns the sum of their readings.
    double RunLines(int c, double v);
    void StepChannel(int c);

    double mSampleRate = 0.0;
    DelayBuffer mPreDelay[2];
    // Element k of channel c at 2k + c.
    DelayBuffer mDiffusers[2 * kDiffusers];
    DelayBuffer mLines[2 * kLines];
    LowPass mDamping[2 * kLines];
    ScaledInputPair mInputs{0.0}; // levels and audio inputs 1 and 2
    double mDiffusion = 0.0;
    double mLineGains[kLines] = {};
    double mCrossFeed = 0.0;
    double mDryGain = 0.0;
    double mWetGain = 0.0;
    bool mStereo = false;
    bool mPreDelayOn = false;
};

void DescribeReverb(ModuleDescriptor& desc);
void SetUpReverbParams(int firstParam, ModuleHost& host);
