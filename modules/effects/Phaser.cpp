#include "modules/effects/Phaser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMaxDepth = 12289.0; // eight octaves and one pitch step

} // namespace

void Phaser::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    // Each instance holds the table of its own rate: plug-in objects at other
    // rates never change it.
    if (!mTable || mTable->sampleRate != sampleRate)
        mTable = PitchAngleTable::ForRate(sampleRate);
    mBlockLength = mHost ? mHost->ControlBlockLength() : SaturatingInt32(std::floor(sampleRate)) / 1000;
    mOffset = 1e-13;
    mG = 0.0;
    mNormaliser = 1.0;
    std::fill(std::begin(mA), std::end(mA), 0.0);
    std::fill(std::begin(mLeft), std::end(mLeft), 0.0);
    std::fill(std::begin(mRight), std::end(mRight), 0.0);
    mCachedIndex = -1;
}

void Phaser::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevelL:
    case kInputL:
    case kLevelR:
    case kInputR:
        mInputs.Set(idx - kLevelL, value, [this](double v) { return ResolveInput(v, kSignalAudio); });
        break;
    case kFrequency:
        mBaseIndex = SaturatingInt32(std::floor(value * kPitchMax));
        break;
    case kSpread:
        mSpread = 1.0 - 0.5 * value;
        mCachedIndex = -1;
        break;
    case kFeedback:
        mFeedback = value;
        mCachedIndex = -1;
        break;
    case kModDepth:
        mModDepth = value;
        break;
    case kMod:
        mMod = ResolveInput(value, kSignalMod);
        break;
    case kMix:
        mWetGain = value;
        mDryGain = 1.0 - value;
        break;
    case kLfoRate: {
        // A period below 1 (a rate that is not positive) stops the LFO at phase 0.
        const std::int32_t period = std::max(SaturatingInt32(std::floor(mSampleRate / value + 0.5)), 0);
        // The LFO keeps its place in the cycle.
        if (period > 0 && mLfoPeriod > 0 && mLfoCounter < mLfoPeriod)
            mLfoCounter = SaturatingInt32(std::trunc(static_cast<double>(period) / static_cast<double>(mLfoPeriod) *
                                                     static_cast<double>(mLfoCounter)));
        else
            mLfoCounter = 0;
        mLfoPeriod = period;
        mReciprocalPeriod = 1.0 / (static_cast<double>(period) - 1.0);
        break;
    }
    case kLfoDepth:
        mLfoDepth = value;
        break;
    case kMode:
        mStereo = value >= 0.5;
        break;
    default:
        break;
    }
}

double Phaser::LfoPhase() const
{
    if (mLfoPeriod <= 1)
        return 0.0;
    double phase = 1.0 - static_cast<double>(mLfoCounter) * mReciprocalPeriod;
    if (phase > 1.0)
        phase -= 1.0;
    return phase;
}

void Phaser::ControlTick(bool sounding)
{
    PublishGate();
    mGatePending[0] = mLfoPhase < 0.5 ? 1.0 : 0.0;
    if (sounding)
        return; // the samples step the LFO
    // A silent voice's LFO moves on by the block.
    mLfoPhase = LfoPhase();
    mLfoCounter -= mBlockLength;
    if (mLfoCounter < 0)
        mLfoCounter = std::max(mLfoCounter + mLfoPeriod - 1, 0); // a cycle shorter than a block restarts
}

void Phaser::SetCoefficients(std::int32_t index)
{
    mCachedIndex = index;
    double w = mTable->w[index];
    mG = 1.0;
    for (double& a : mA) {
        a = (w - 2.0) / (w + 2.0);
        mG *= a;
        w *= mSpread;
    }
    mK = 0.99 * mFeedback;
    mNormaliser = 1.0 / (1.0 + mK * mG);
}

double Phaser::Run(double* s, double in)
{
    // A non-finite state would stay for good: it restarts from 0.
    for (int n = 0; n < 4; ++n)
        s[n] = std::isfinite(s[n]) ? s[n] + mOffset : 0.0;
    const double x = mOffset + in;
    // The four stages' output with the loop solved in closed form.
    const double y = (((s[0] * mA[1] + s[1]) * mA[2] + s[2]) * mA[3] + s[3] + mG * x) * mNormaliser;
    double t = x - mK * std::clamp(y, -1.0, 1.0);
    for (int n = 0; n < 4; ++n) {
        const double out = mA[n] * t + s[n];
        s[n] = t - mA[n] * out;
        t = out;
    }
    return y * mWetGain + x * mDryGain;
}

void Phaser::ProcessSample()
{
    // In mono the right output is a copy of the left.
    PublishAudio(0, mAudioPending[0]);
    PublishAudio(1, mAudioPending[mStereo ? 1 : 0]);
    PublishMod();

    mLfoPhase = LfoPhase();
    const double v = std::sin(kTwoPi * mLfoPhase);
    if (--mLfoCounter < 0)
        mLfoCounter = mLfoPeriod - 1;
    mModPending[kLfoOut] = v;
    mModPending[kLfoPositiveOut] = 0.5 * v + 1.0;

    // Clamped to the table before the conversion; a NaN modulation counts as 0.
    double m = mModDepth * Read(mMod);
    if (m != m)
        m = 0.0;
    const double index = std::round(v * mLfoDepth) + mBaseIndex + m;
    const std::int32_t i = index > 0.0 ? static_cast<std::int32_t>(std::min(index, double{kPitchMax})) : 0;
    if (i != mCachedIndex && mTable)
        SetCoefficients(i);

    mOffset = -mOffset;
    if (!mStereo) {
        mAudioPending[0] = Run(mLeft, mInputs.Sum());
    } else {
        mAudioPending[0] = Run(mLeft, mInputs.First());
        mAudioPending[1] = Run(mRight, mInputs.Second());
    }
}

void DescribePhaser(ModuleDescriptor& d)
{
    using enum Phaser::Param;
    d.audioOutputs = 2;
    d.modOutputs = 2;
    d.gateOutputs = 1;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    // The bipolar LFO output has no letter: its source is the instance itself.
    d.modLetters[0] = '\0';
    d.modLetters[1] = '+';
    d.modLetters[2] = '\0';
    d.modOutputNames = {"(LFO)", "(LFO positive)"};
    d.gateOutputNames = {"(LFO)"};
    d.paramsUsed = kParamCount;
    d.extraParamsUsed = 0;
    d.SetPortParams(kSignalAudio, {kInputL, kInputR});
    d.SetPortParams(kSignalMod, {kMod});
}

void SetUpPhaserParams(int firstParam, ModuleHost& host)
{
    using enum Phaser::Param;
    static const char* const kModes[] = {"Mono", "Stereo"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kLevelL, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputL);
    b.Double(kLevelR, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputR);
    b.Double(kFrequency, 0.7, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kSpread, 0.0, 0.0, 1.0, 0.01);
    b.Double(kFeedback, 0.0, -1.0, 1.0, 0.01);
    b.Double(kModDepth, 0.0, -kMaxDepth, kMaxDepth, 0.01, 1.0, DisplayOctaves);
    b.Selector(kMod);
    b.Double(kMix, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDryWet);
    b.Double(kLfoRate, 0.2, 0.001, 100.0, 0.01, 4.0);
    b.Double(kLfoDepth, 0.0, -kMaxDepth, kMaxDepth, 0.01, 1.0, DisplayOctaves);
    b.Enum(kMode, 0, 2, kModes);
}
