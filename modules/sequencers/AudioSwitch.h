// Clocked step switch of audio signals (type 20): a linear 1 ms crossfade
// from the old step's input to the new one, per sample; the stop input is
// passed at once when the sequence ended.
#pragma once

#include "modules/sequencers/StepSwitch.h"

class AudioSwitch : public StepSwitch {
public:
    AudioSwitch(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;

    double Gain(int input) const { return mGains[input]; }

private:
    bool mSelected[kMaxSteps] = {};
    double mRamp = 0.0; // gain change per sample: 0 until the sample rate is known
    double mGains[kMaxSteps] = {};
};

void DescribeAudioSwitch(ModuleDescriptor& desc);
void SetUpAudioSwitchParams(int firstParam, ModuleHost& host);
