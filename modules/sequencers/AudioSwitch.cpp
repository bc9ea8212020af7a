#include "modules/sequencers/AudioSwitch.h"

#include "core/Constants.h"

AudioSwitch::AudioSwitch(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
    : StepSwitch(desc, voice, host, kSignalAudio)
{
}

void AudioSwitch::SetSampleRate(double sampleRate)
{
    // A gain moves from 0 to 1 in one millisecond.
    mRamp = sampleRate > 0.0 ? 1000.0 / sampleRate : 0.0;
}

void AudioSwitch::ControlTick(bool /*sounding*/)
{
    RunMachine();
    const int step = mMachine.CurrentStep();
    for (int i = 0; i <= mMachine.LastStep(); ++i)
        mSelected[i] = i == step;
}

void AudioSwitch::ProcessSample()
{
    PublishAudio();
    if (PassesStopInput()) {
        mAudioPending[0] = *mStopInput; // no crossfade; the gains stay
        return;
    }
    // Inputs beyond the last step are not heard. A gain may end up to one
    // ramp above 1 or below 0; a faded-out input is skipped.
    double sum = 0.0;
    for (int i = 0; i <= mMachine.LastStep(); ++i) {
        double& gain = mGains[i];
        if (mSelected[i]) {
            if (gain < 1.0)
                gain += mRamp;
        } else if (gain >= 0.0) {
            gain -= mRamp;
        } else {
            continue;
        }
        sum += gain * Read(mInputs[i]);
    }
    mAudioPending[0] = sum;
}

void DescribeAudioSwitch(ModuleDescriptor& desc)
{
    DescribeStepSwitch(desc, kSignalAudio);
}

void SetUpAudioSwitchParams(int firstParam, ModuleHost& host)
{
    SetUpStepSwitchParams(firstParam, host);
}
