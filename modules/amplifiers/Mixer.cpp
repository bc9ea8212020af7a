#include "modules/amplifiers/Mixer.h"

#include <cstring>

#include "core/ModuleDescriptor.h"
#include "modules/DisplayCallbacks.h"
#include "modules/ParamBlock.h"

void Mixer::SetParam(unsigned idx, double value)
{
    if (idx < 12) {
        const unsigned n = idx / 3;
        switch (idx % 3) {
        case 0:
            mLevels[n] = value;
            break;
        case 1:
            mInputs[n] = ResolveInput(value, kSignalAudio);
            break;
        default:
            mPans[n] = value;
            break;
        }
    } else if (idx == 12) {
        mOutputLevel = value;
    }
}

void Mixer::ProcessSample()
{
    PublishAudio();
    double left = 0.0, right = 0.0;
    for (int n = 0; n < 4; ++n) {
        if (!mInputs[n])
            continue;
        const double c = mLevels[n] * *mInputs[n];
        right += c * mPans[n];
        left += c - c * mPans[n];
    }
    mAudioPending[0] = left * mOutputLevel;
    mAudioPending[1] = right * mOutputLevel;
}

void DescribeMixer(ModuleDescriptor& d)
{
    d.ResetDescription();
    d.type = 6;
    d.category = kCategoryAmplifiers;
    d.audioClass = true;
    d.audioInputs = 4;
    d.audioOutputs = 2;
    d.paramsUsed = 13;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    d.SetPortParams(kSignalAudio, {1, 4, 7, 10});
    d.BuildNames();
}

void SetUpMixerParams(int firstParam, Tarnvale* plug)
{
    ParamBlock b(plug, firstParam);
    b.Clear();
    for (int k = 0; k < 12; k += 3) {
        b.Double(k, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
        b.Selector(k + 1);
        b.Double(k + 2, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayMixRatio);
    }
    b.Double(12, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
}
