#include "modules/amplifiers/Amplifier.h"

#include <cstring>

#include "core/ModuleDescriptor.h"
#include "modules/DisplayCallbacks.h"
#include "modules/ParamBlock.h"

void Amplifier::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case 0:
        mLevelA = value;
        break;
    case 1:
        mInputA = ResolveInput(value, kSignalAudio);
        break;
    case 2:
        mLevelB = value;
        break;
    case 3:
        mInputB = ResolveInput(value, kSignalAudio);
        break;
    case 4:
        mPanA = value;
        break;
    case 5:
        mPanDepthA = value;
        break;
    case 6:
        mPanModA = ResolveInput(value, kSignalMod);
        break;
    case 7:
        mPanB = value;
        break;
    case 8:
        mPanDepthB = value;
        break;
    case 9:
        mPanModB = ResolveInput(value, kSignalMod);
        break;
    case 10:
        mLevelDepthA = value;
        break;
    case 11:
        mLevelModA = ResolveInput(value, kSignalMod);
        break;
    case 12:
        mLevelDepthB = value;
        break;
    case 13:
        mLevelModB = ResolveInput(value, kSignalMod);
        break;
    case 14:
        mSeparate = value >= 0.5;
        break;
    default:
        break;
    }
}

void Amplifier::ProcessSample()
{
    PublishAudio();
    const double fA = mLevelModA ? (*mLevelModA - 1.0) * mLevelDepthA + 1.0 : 1.0;
    const double fB = mLevelModB ? (*mLevelModB - 1.0) * mLevelDepthB + 1.0 : 1.0;
    const double pA = mPanModA ? mPanA + mPanDepthA * *mPanModA : mPanA;
    const double pB = mPanModB ? mPanB + mPanDepthB * *mPanModB : mPanB;
    double gA, gB;
    if (mSeparate) {
        gA = mLevelA * fA;
        gB = mLevelB * fB;
    } else {
        gA = mLevelA * fA * fB;
        gB = mLevelB * fA * fB;
    }
    const double a = Read(mInputA);
    const double b = Read(mInputB);
    mAudioPending[0] = a * (1.0 - pA) * gA + b * (1.0 - pB) * gB;
    mAudioPending[1] = a * pA * gA + b * pB * gB;
}

void DescribeAmplifier(ModuleDescriptor& d)
{
    d.ResetDescription();
    d.type = 5;
    d.category = kCategoryAmplifiers;
    d.audioClass = true;
    d.audioInputs = 2;
    d.modInputs = 4;
    d.audioOutputs = 2;
    d.paramsUsed = 15;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    d.SetPortParams(kSignalAudio, {1, 3});
    d.SetPortParams(kSignalMod, {6, 9, 11, 13});
    d.BuildNames();
}

void SetUpAmplifierParams(int firstParam, Tarnvale* plug)
{
    static const char* const kModeTexts[2] = {"A+B", "A|B"};
    ParamBlock b(plug, firstParam);
    b.Clear();
    b.Double(0, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(1);
    b.Double(2, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(3);
    b.Double(4, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayMixRatio);
    b.Double(5, 0.0, -1.0, 1.0, 0.01);
    b.Selector(6);
    b.Double(7, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayMixRatio);
    b.Double(8, 0.0, -1.0, 1.0, 0.01);
    b.Selector(9);
    b.Double(10, 0.0, 0.0, 1.0, 0.01);
    b.Selector(11);
    b.Double(12, 0.0, 0.0, 1.0, 0.01);
    b.Selector(13);
    b.Enum(14, 0, 2, kModeTexts);
}
