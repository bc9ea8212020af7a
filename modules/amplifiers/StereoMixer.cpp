#include "modules/amplifiers/StereoMixer.h"

#include <cstring>

#include "core/ModuleDescriptor.h"
#include "modules/DisplayCallbacks.h"
#include "modules/ParamBlock.h"

void StereoMixer::SetParam(unsigned idx, double value)
{
    if (idx < 12) {
        const unsigned n = idx / 3;
        switch (idx % 3) {
        case 0:
            mLevels[n] = value;
            break;
        case 1:
            mLeftInputs[n] = ResolveInput(value, kSignalAudio);
            break;
        default:
            mRightInputs[n] = ResolveInput(value, kSignalAudio);
            break;
        }
    } else if (idx == 12) {
        mOutputLeft = value;
    } else if (idx == 13) {
        mOutputRight = value;
    }
}

void StereoMixer::ProcessSample()
{
    PublishAudio();
    double left = 0.0, right = 0.0;
    for (int n = 0; n < 4; ++n) {
        left += mLevels[n] * Read(mLeftInputs[n]);
        right += mLevels[n] * Read(mRightInputs[n]);
    }
    mAudioPending[0] = left * mOutputLeft;
    mAudioPending[1] = right * mOutputRight;
}

void DescribeStereoMixer(ModuleDescriptor& d)
{
    d.ResetDescription();
    d.type = 46;
    d.category = kCategoryAmplifiers;
    d.audioClass = true;
    d.audioInputs = 8;
    d.audioOutputs = 2;
    d.paramsUsed = 14;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    d.SetPortParams(kSignalAudio, {1, 2, 4, 5, 7, 8, 10, 11});
    d.BuildNames();
}

void SetUpStereoMixerParams(int firstParam, Tarnvale* plug)
{
    ParamBlock b(plug, firstParam);
    b.Clear();
    for (int k = 0; k < 12; k += 3) {
        b.Double(k, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
        b.Selector(k + 1);
        b.Selector(k + 2);
    }
    b.Double(12, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Double(13, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
}
