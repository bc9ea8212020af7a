#include "modules/filters/EQ10.h"

#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

namespace {

const char* const kChannelTexts[2] = {"Mono", "Stereo"};

} // namespace

void EQ10::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    for (int k = 0; k < kBands; ++k) {
        mLeft[k].SetFrequency(kFrequencies[k], sampleRate);
        mRight[k].SetFrequency(kFrequencies[k], sampleRate);
    }
}

void EQ10::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevel1:
        mLevel1 = value;
        break;
    case kInput1:
        mInput1 = ResolveInput(value, kSignalAudio);
        break;
    case kLevel2:
        mLevel2 = value;
        break;
    case kInput2:
        mInput2 = ResolveInput(value, kSignalAudio);
        break;
    case kChannelMode:
        mStereo = value >= 0.5;
        break;
    default:
        if (idx >= kGain16000 && idx <= kGain30) {
            const unsigned band = kGain30 - idx;
            mLeft[band].SetGain(value);
            mRight[band].SetGain(value);
        }
        break;
    }
}

void EQ10::ProcessSample()
{
    PublishAudio();
    if (!mInput1 && !mInput2) {
        mAudioPending[0] = mAudioPending[1] = 0.0;
        return;
    }
    if (mStereo) {
        double left = mLevel1 * Read(mInput1);
        double right = mLevel2 * Read(mInput2);
        for (int k = 0; k < kBands; ++k) {
            left = mLeft[k].Process(left);
            right = mRight[k].Process(right);
        }
        mAudioPending[0] = left;
        mAudioPending[1] = right;
        return;
    }
    double x = mLevel1 * Read(mInput1) + mLevel2 * Read(mInput2);
    for (PeakingBand& band : mLeft)
        x = band.Process(x);
    mAudioPending[0] = mAudioPending[1] = x;
}

void DescribeEQ10(ModuleDescriptor& d)
{
    using enum EQ10::Param;
    d.ResetDescription();
    d.type = 39;
    d.category = kCategoryFilters;
    d.audioClass = true;
    d.audioInputs = 2;
    d.audioOutputs = 2;
    d.paramsUsed = kParamCount;
    d.extraParamsUsed = 0;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.BuildNames();
}

void SetUpEQ10Params(int firstParam, ModuleHost& host)
{
    using enum EQ10::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kLevel1, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput1);
    b.Double(kLevel2, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput2);
    b.Enum(kChannelMode, 0, 2, kChannelTexts);
    for (unsigned i = kGain16000; i <= kGain30; ++i)
        b.Double(i, 0.0, -18.0, 18.0, 0.1);
}
