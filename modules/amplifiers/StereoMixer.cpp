/*
 * Sums four stereo input pairs into one stereo pair. Each pair has one level applied to both of
 * its sides, and the left and right totals each have their own output gain. SetParam decodes a
 * flat index into a pair and a field, and ProcessSample adds up the pairs every sample. The
 * descriptor lists each pair's left and right selectors as audio ports, in pair order.
 */
#include "modules/amplifiers/StereoMixer.h"

#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/DisplayCallbacks.h"
#include "modules/ParamBlock.h"

void StereoMixer::SetParam(unsigned idx, double value)
{
    // Indices below kOutputLeft belong to the pairs; the two output gains follow them, and any
    // later index is ignored.
    if (idx < kOutputLeft) {
        const unsigned n = idx / kChannelStride;
        switch (idx % kChannelStride) {
        case kLevel:
            mLevels[n] = value;
            break;
        case kInputLeft:
            mLeftInputs[n] = ResolveInput(value, kSignalAudio);
            break;
        // Every field of a pair other than the level and the left input is taken as its right
        // input.
        default:
            mRightInputs[n] = ResolveInput(value, kSignalAudio);
            break;
        }
    } else if (idx == kOutputLeft) {
        mOutputLeft = value;
    } else if (idx == kOutputRight) {
        mOutputRight = value;
    }
}

void StereoMixer::ProcessSample()
{
    PublishAudio();
    double left = 0.0, right = 0.0;
    for (int n = 0; n < kChannels; ++n) {
        // Both sides of a pair share mLevels[n]: with level 0.5 on a pair reading 1.0 and -1.0,
        // and output gains 1 and 2, left ends at 0.5 and right at -1.0.
        left += mLevels[n] * Read(mLeftInputs[n]);
        right += mLevels[n] * Read(mRightInputs[n]);
    }
    mAudioPending[0] = left * mOutputLeft;
    mAudioPending[1] = right * mOutputRight;
}

void DescribeStereoMixer(ModuleDescriptor& d)
{
    d.audioOutputs = 2;
    d.paramsUsed = StereoMixer::kParamCount;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    std::vector<int> inputs;
    for (unsigned k = 0; k < StereoMixer::kOutputLeft; k += StereoMixer::kChannelStride) {
        inputs.push_back(k + StereoMixer::kInputLeft);
        inputs.push_back(k + StereoMixer::kInputRight);
    }
    d.SetPortParams(kSignalAudio, inputs);
}

void SetUpStereoMixerParams(int firstParam, ModuleHost& host)
{
    ParamBlock b(host, firstParam);
    b.Clear();
    for (unsigned k = 0; k < StereoMixer::kOutputLeft; k += StereoMixer::kChannelStride) {
        b.Double(k + StereoMixer::kLevel, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
        b.Selector(k + StereoMixer::kInputLeft);
        b.Selector(k + StereoMixer::kInputRight);
    }
    b.Double(StereoMixer::kOutputLeft, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Double(StereoMixer::kOutputRight, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
}
