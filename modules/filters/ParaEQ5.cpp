#include "modules/filters/ParaEQ5.h"

#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

namespace {

const char* const kChannelTexts[2] = {"Mono", "Stereo"};

} // namespace

void ParaEQ5::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    for (int k = 0; k < kBands; ++k) {
        mLeft[k].SetFrequency(kStartFrequencies[k], sampleRate);
        mRight[k].SetFrequency(kStartFrequencies[k], sampleRate);
    }
}

void ParaEQ5::SetParam(unsigned idx, double value)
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
        if (idx >= kFrequency1 && idx <= kGain5) {
            const unsigned band = (idx - kFrequency1) / 2;
            if ((idx - kFrequency1) % 2 == 1) {
                mLeft[band].SetGain(value);
                mRight[band].SetGain(value);
            } else if (mSampleRate > 0.0) {
                // At once, with the stored sample rate.
                mLeft[band].SetFrequency(value, mSampleRate);
                mRight[band].SetFrequency(value, mSampleRate);
            }
        }
        break;
    }
}

void ParaEQ5::ProcessSample()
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

void DescribeParaEQ5(ModuleDescriptor& d)
{
    using enum ParaEQ5::Param;
    d.ResetDescription();
    d.type = 44;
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

void SetUpParaEQ5Params(int firstParam, ModuleHost& host)
{
    using enum ParaEQ5::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kLevel1, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput1);
    b.Double(kLevel2, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput2);
    b.Enum(kChannelMode, 0, 2, kChannelTexts);
    for (int k = 0; k < ParaEQ5::kBands; ++k) {
        b.Double(kFrequency1 + 2 * k, ParaEQ5::kStartFrequencies[k], 16.0, 16000.0, 1.0, 2.0);
        b.Double(kGain1 + 2 * k, 0.0, -18.0, 18.0, 0.1);
    }
}
