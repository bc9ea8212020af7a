#include "modules/filters/Comb.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "framework/IParameter.h"
#include "framework/Text.h"
#include "modules/ParamBlock.h"
#include "modules/dsp/SaturatingCast.h"
#include "modules/dsp/SharedRateTables.h"

namespace {

const int kNoPitch = 0;

const char* const kModeTexts[3] = {"Bypass", "Positive", "Negative"};

// The lowest usable pitch index as the knob's text sees it: the same at every
// rate once a table exists, 0 before.
std::atomic<std::int32_t> gDisplayLowestIndex{0};

void DescribeCombPorts(ModuleDescriptor& d, int type, int outputs)
{
    using enum Comb::Param;
    d.ResetDescription();
    d.type = type;
    d.category = kCategoryFilters;
    d.audioClass = true;
    d.audioInputs = 2;
    d.modInputs = 3;
    d.gateInputs = 1;
    d.audioOutputs = outputs;
    d.paramsUsed = kParamCount;
    d.extraParamsUsed = 0;
    if (outputs == 2) {
        std::strcpy(d.audioLetters, "LR");
        d.audioOutputNames = {"Left", "Right"};
    }
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kPitchMod1, kPitchMod2, kFeedbackMod});
    d.SetPortParams(kSignalGate, {kClear});
    d.BuildNames();
}

} // namespace

CombTable::CombTable(double rate) : sampleRate(rate), lowestIndex(0)
{
    for (std::int32_t i = 0; i <= kPitchMax; ++i) {
        const double f = PitchToFrequency(i);
        period[i] = rate / f;
        if (kLowestFrequency > f)
            lowestIndex = i + 1;
    }
    lineLength = static_cast<std::int32_t>(std::ceil(rate / kLowestFrequency));
    gDisplayLowestIndex.store(lowestIndex, std::memory_order_relaxed);
}

Comb::Comb(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host), mPitch(&kNoPitch) {}

void Comb::AllocateLine(std::vector<double>& line) const
{
    line.assign(static_cast<std::size_t>(mLength), 0.0);
}

void Comb::SetSampleRate(double sampleRate)
{
    // Rates whose line would not fit an int32 position leave the comb without
    // a delay (it then passes half its input).
    if (!(sampleRate > 0.0) || !(sampleRate < 1e9))
        mTable.reset();
    else if (!mTable || mTable->sampleRate != sampleRate)
        mTable = SharedTableForRate<CombTable>(sampleRate);
    mLength = mTable ? mTable->lineLength : 1;
    AllocateLine(mLine);
    mReferencePitch = mHost ? mHost->NoteToPitch(48) : 48 * 128;
    mWrite = mReadA = mReadB = 0;
    mLastGate = 0.0;
    mOffset = 1e-13;
    mCachedIndex = -1;
}

void Comb::SetPitchSource(const int* pitch)
{
    mPitch = pitch ? pitch : &kNoPitch;
}

void Comb::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kMode:
        mMode = SaturatingInt32(std::floor(value));
        break;
    case kPitch: {
        const double m = mTable ? mTable->lowestIndex : 0;
        mPitchIndex = SaturatingInt32(std::floor((kPitchMax - m) * value + m));
        break;
    }
    case kFeedback:
        mFeedback = value;
        break;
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
    case kPitchDepth1:
        mDepth1 = value;
        break;
    case kPitchMod1:
        mPitchMod1 = ResolveInput(value, kSignalMod);
        break;
    case kPitchDepth2:
        mDepth2 = value;
        break;
    case kPitchMod2:
        mPitchMod2 = ResolveInput(value, kSignalMod);
        break;
    case kDrive:
        mDrive = value;
        mInverseDrive = 1.0 / value;
        break;
    case kKeyTracking:
        mKeyTracking = value;
        break;
    case kFeedbackDepth:
        mFeedbackDepth = value;
        break;
    case kFeedbackMod:
        mFeedbackMod = ResolveInput(value, kSignalMod);
        break;
    case kClear:
        mClearGate = ResolveInput(value, kSignalGate);
        break;
    default:
        break;
    }
}

void Comb::ClearLines()
{
    std::fill(mLine.begin(), mLine.end(), 0.0);
}

void Comb::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    const double m = mDepth1 * Read(mPitchMod1) + mDepth2 * Read(mPitchMod2);
    const std::int64_t dp = static_cast<std::int64_t>(*mPitch) - mReferencePitch;
    const double t = std::round(static_cast<double>(dp) * mKeyTracking);
    const std::int32_t index = SaturatingInt32(t + static_cast<double>(mPitchIndex) + m);

    mEffectiveFeedback = mFeedback;
    if (mFeedbackMod) {
        const double fb = mFeedback + mFeedbackDepth * *mFeedbackMod;
        mEffectiveFeedback = fb > 1.0 ? 1.0 : (fb > 0.0 ? fb : 0.0); // a NaN modulation counts as 0
    }
    if (mClearGate) {
        const double gate = *mClearGate;
        if (gate > mLastGate)
            ClearLines();
        mLastGate = gate;
    }

    if (index == mCachedIndex || !mTable)
        return;
    mCachedIndex = index;
    // Pitches below the lowest usable one keep the longest delay the line holds.
    const double p = mTable->period[std::clamp(index, mTable->lowestIndex, kPitchMax)];
    std::int32_t n = static_cast<std::int32_t>(p);
    double fraction = p - n;
    if (n > mLength) {
        n = 0;
        fraction = 0.0;
    }
    mReadA = mWrite + n;
    if (mReadA >= mLength)
        mReadA -= mLength;
    mReadB = mReadA + 1;
    if (mReadB >= mLength)
        mReadB -= mLength;
    mWeightA = 1.0 - fraction;
    mWeightB = fraction;
}

void Comb::WrapPositions()
{
    if (mWrite < 0)
        mWrite = mLength - 1;
    if (mReadA < 0)
        mReadA = mLength - 1;
    if (mReadB < 0)
        mReadB = mLength - 1;
}

double Comb::RunLine(std::vector<double>& line, double u) const
{
    // The input of p samples ago, linearly interpolated.
    const double d =
        line[static_cast<std::size_t>(mReadB)] * mWeightB + line[static_cast<std::size_t>(mReadA)] * mWeightA;
    const double c = std::clamp(d, -3.0, 3.0);
    const double y = mMode == kPositive ? u + mEffectiveFeedback * c + d : u - mEffectiveFeedback * c - d;
    // A non-finite value never enters the line, so the comb recovers once
    // its input is finite again.
    line[static_cast<std::size_t>(mWrite)] = std::isfinite(y) ? 0.5 * y : 0.0;
    return 0.5 * y * mInverseDrive;
}

void Comb::StepPositions()
{
    --mWrite;
    --mReadA;
    --mReadB;
}

void Comb::ProcessSample()
{
    PublishAudio();
    const double in = mLevel1 * Read(mInput1) + mLevel2 * Read(mInput2);
    if (mMode == kBypass) {
        mAudioPending[0] = in;
        return;
    }
    mOffset = -mOffset;
    WrapPositions();
    mAudioPending[0] = RunLine(mLine, in * mDrive + mOffset);
    StepPositions();
}

void StereoComb::SetSampleRate(double sampleRate)
{
    Comb::SetSampleRate(sampleRate);
    AllocateLine(mLineRight);
}

void StereoComb::ClearLines()
{
    Comb::ClearLines();
    std::fill(mLineRight.begin(), mLineRight.end(), 0.0);
}

void StereoComb::ProcessSample()
{
    PublishAudio();
    const double left = mLevel1 * Read(mInput1);
    const double right = mLevel2 * Read(mInput2);
    if (mMode == kBypass) {
        mAudioPending[0] = left;
        mAudioPending[1] = right;
        return;
    }
    WrapPositions();
    mOffset = -mOffset;
    mAudioPending[0] = RunLine(mLine, mOffset + mDrive * left);
    mAudioPending[1] = RunLine(mLineRight, mOffset + mDrive * right);
    StepPositions();
}

void DisplayCombPitchHz(double x, char* text)
{
    const double m = gDisplayLowestIndex.load(std::memory_order_relaxed);
    const std::int32_t index = SaturatingInt32(std::floor(m + (kPitchMax + 1 - m) * x + 0.5));
    text::FormatInt(text, IParameter::kDisplayTextLength, static_cast<long long>(PitchToFrequency(index)));
}

void DescribeComb(ModuleDescriptor& d)
{
    DescribeCombPorts(d, 27, 1);
}

void DescribeStereoComb(ModuleDescriptor& d)
{
    DescribeCombPorts(d, 42, 2);
}

void SetUpCombParams(int firstParam, ModuleHost& host)
{
    using enum Comb::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kMode, 1, 3, kModeTexts);
    b.Double(kPitch, 0.0, 0.0, 1.0, 0.001, 0.5, DisplayCombPitchHz);
    b.Double(kFeedback, 0.0, 0.0, 1.0, 0.01);
    b.Double(kLevel1, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput1);
    b.Double(kLevel2, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput2);
    b.Double(kPitchDepth1, 0.0, -12289.0, 12289.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kPitchMod1);
    b.Double(kPitchDepth2, 0.0, -12289.0, 12289.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kPitchMod2);
    b.Double(kDrive, 1.0, 1.0, 16.0, 0.01, 1.0, DisplayDecibels);
    b.Double(kKeyTracking, 0.0, -1.0, 1.0, 0.01);
    b.Double(kFeedbackDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kFeedbackMod);
    b.Selector(kClear);
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(CombTable);
