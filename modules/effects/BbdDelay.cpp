/*
 * Runs the mono and stereo bucket-brigade delays. SetParam turns the range into a stage count and
 * the tone into low-pass settings. ControlTick derives the clock step from the time and its
 * modulation, and handles the freeze gate. ProcessSample feeds in the filtered input, runs that
 * sample's clocks and interpolates the output. SetSampleRate must come before a range is applied,
 * because it resizes the line and sets the stage count to 0. The stereo class reuses each mono
 * step and adds its right channel wherever the left channel is touched.
 */
#include "modules/effects/BbdDelay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/SaturatingCast.h"

namespace {

constexpr double kButterworthQ = 0.7071067811865476;
// Line length in time; at 48000 Hz the line holds about 24000 stages.
constexpr double kLineMilliseconds = 500.0;

void DescribeBbdPorts(ModuleDescriptor& d)
{
    using enum BbdDelay::Param;
    d.paramsUsed = kParamCount;
    d.extraParamsUsed = 0;
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kTimeMod});
    d.SetPortParams(kSignalGate, {kFreezeGate});
}

// Shifts the four-value history by one place: index 0 is dropped and v becomes index 3.
inline void Push(double* history, double v)
{
    history[0] = history[1];
    history[1] = history[2];
    history[2] = history[3];
    history[3] = v;
}

} // namespace

// Milliseconds per range: range 0 tops out at 500 / 64, about 7.8, and its bottom is 1/8 of that,
// about 1.
const char* const BbdDelay::kRangeTexts[kRanges] = {"1 - 8", "4 - 31", "16 - 125", "63 - 500"};

// The end tangents are (y[2] - y[0]) / 2 and (y[3] - y[1]) / 2.
double BbdDelay::CubicInterpolate(const double* y, double t)
{
    return y[1] + 0.5 * (y[2] - y[0]) * t + (y[0] - 2.5 * y[1] + 2.0 * y[2] - 0.5 * y[3]) * t * t +
           (0.5 * (y[3] - y[0]) + 1.5 * (y[1] - y[2])) * t * t * t;
}

void BbdDelay::SizeLine(Channel& ch)
{
    ch.line.SetSize(mSampleRate * kLineMilliseconds / 1000.0);
    ch.line.SetDelay(0);
}

std::int32_t BbdDelay::ReadOffset(const Channel& ch) const
{
    // In range 3 the stage count equals the line size, so the offset falls back to 0.
    return mStages < ch.line.Size() ? mStages : 0;
}

void BbdDelay::TuneFilters(Channel& ch)
{
    ch.inputFilter.SetParams(mToneFrequency, mToneQ, mSampleRate);
    ch.outputFilter.SetParams(mToneFrequency, mToneQ, mSampleRate);
}

void BbdDelay::SetSampleRate(double sampleRate)
{
    // Clock state restarts at one clock per sample, and mStages stays 0 until the range is applied
    // again; only the left line is handled here.
    mSampleRate = sampleRate;
    SizeLine(mLeft);
    mClockStep = 1.0;
    mReciprocalStep = 1.0;
    mClockPhase = 0.0;
    mStages = 0;
    mRangeExponent = 0;
    TuneFilters(mLeft);
}

void BbdDelay::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevel1:
    case kInput1:
    case kLevel2:
    case kInput2:
        mInputs.Set(idx - kLevel1, value, [this](double v) { return ResolveInput(v, kSignalAudio); });
        break;
    case kTime:
        mTime = value;
        break;
    case kRange: {
        // Clamped: an exponent outside 0..3 would shift by a negative count.
        const std::int32_t range = std::clamp(SaturatingInt32(std::floor(value)), 0, kRanges - 1);
        // Range 0 gives exponent 3, so the stage count is the size divided by 64; at 48000 Hz that
        // is 24000 >> 6 = 375 stages.
        mRangeExponent = 3 - range;
        mStages = mLeft.line.Size() >> (2 * mRangeExponent);
        // Delay at one clock per sample; mMinTime is the delay at eight clocks per sample.
        mMaxTime = kLineMilliseconds / static_cast<double>(1 << (2 * mRangeExponent));
        mMinTime = mMaxTime * kMinClockStep;
        // Only the left line is moved here; StereoBbdDelay moves its right line after this
        // returns.
        mLeft.line.SetDelay(ReadOffset(mLeft));
        break;
    }
    case kFeedback:
        mFeedback = value;
        break;
    case kTimeModDepth:
        mTimeModDepth = value;
        break;
    case kTimeMod:
        mTimeMod = ResolveInput(value, kSignalMod);
        break;
    case kTone:
        mTone = value;
        // Tone 1 gives 6000 Hz at Q 0.7071 and tone 0 gives 60 Hz at Q 0.9; tone 0.5 gives 3000 Hz
        // at about Q 0.80.
        mToneFrequency = std::clamp(6000.0 * value, 60.0, 6000.0);
        mToneQ = std::clamp(kButterworthQ + (1.0 - value) * 0.19289321881345245, kButterworthQ, 0.9);
        TuneFilters(mLeft);
        break;
    case kMix:
        // Equal-power crossfade: a mix of 0.5 gives both gains about 0.707.
        mDryGain = std::sqrt(1.0 - value);
        mWetGain = std::sqrt(value);
        break;
    case kFreezeGate:
        mFreezeGate = ResolveInput(value, kSignalGate);
        break;
    default:
        break;
    }
}

void BbdDelay::ControlTick(bool /*sounding*/)
{
    double a = mTime;
    if (mTimeMod) {
        // A non-finite modulation counts as 0, and so does 0 x inf when 2^m
        // overflows at depth 0: the clock phase must never turn NaN.
        const double m = std::isfinite(*mTimeMod) ? *mTimeMod : 0.0;
        // Example: a modulation of 1 at depth 0.5 adds (2 - 1) x 0.5 = 0.5 to the time.
        const double shift = (std::exp2(m) - 1.0) * mTimeModDepth;
        // The test is false only for NaN, which would otherwise be carried into the clock step.
        if (shift == shift)
            a += shift;
    }
    a = a > 0.0 ? std::min(a, 1.0) : 0.0; // a NaN time counts as 0 too
    // Time 0 gives a step of 1/8, eight clocks per sample and the range's shortest delay; time 1
    // gives one clock per sample and the longest delay. At 48000 Hz in range 2 (6000 stages), time
    // 0.5 gives a step of 0.5625, and 6000 x 0.5625 = 3375 samples, about 70 ms.
    mClockStep = a * (1.0 - kMinClockStep) + kMinClockStep;
    mReciprocalStep = 1.0 / mClockStep;

    // A rise of the freeze gate toggles the freeze state rather than holding it.
    if (GateRises(mFreezeGate, mLastGate))
        mFreeze = !mFreeze;
}

void BbdDelay::TakeInput(Channel& ch, double x)
{
    // The section lets an infinite input through; the line keeps none.
    const double y = ch.inputFilter.Process(x);
    Push(ch.inputHistory, std::isfinite(y) ? y : 0.0);
}

void BbdDelay::Clock(Channel& ch, double phase)
{
    // The newest sample sits at index 3, so the clocks interpolate between indices 1 and 2, one
    // sample behind the input.
    const double v = CubicInterpolate(ch.inputHistory, phase);
    const double r = ch.outputFilter.Process(ch.line.Read());
    Push(ch.outputHistory, r);
    double stage;
    // When frozen, new input is left out and the reading is clipped to +-3 x tone, so with tone 0
    // a frozen line fills with zeros.
    if (mFreeze) {
        const double limit = kFeedbackClip * mTone;
        stage = std::max(-limit, std::min(r, limit));
    } else {
        stage = v + mFeedback * std::clamp(r, -kFeedbackClip, kFeedbackClip);
    }
    // A non-finite stage is stored as 0, so it cannot recirculate.
    ch.line.Write(std::isfinite(stage) ? stage : 0.0);
    ch.line.Step();
}

void BbdDelay::RunClocks(Channel& a, Channel* b)
{
    // The step is at least 1/8 (checked by the caller): at most eight clocks.
    while (mClockPhase < 1.0) {
        Clock(a, mClockPhase);
        if (b)
            Clock(*b, mClockPhase);
        mClockPhase += mClockStep;
    }
    // Only the fraction is kept: with a step of 0.375 from phase 0, clocks run at 0, 0.375 and
    // 0.75, the phase ends at 1.125, and 0.125 carries into the next sample.
    mClockPhase -= std::floor(mClockPhase);
}

double BbdDelay::Output(const Channel& ch) const
{
    // 1 - phase / step places the output between outputHistory[1] and [2]; with phase 0.125 after
    // a step of 0.375, t is about 0.67.
    return CubicInterpolate(ch.outputHistory, 1.0 - mClockPhase * mReciprocalStep);
}

void BbdDelay::ProcessSample()
{
    PublishAudio();
    // Before a rate is set the line is empty, and a NaN or too-small step also fails the test; in
    // either case mAudioPending is not written for this sample.
    if (mLeft.line.Size() <= 0 || !(mClockStep >= kMinClockStep))
        return;
    // The mono form sums both scaled inputs, and the dry path uses the same sum.
    const double x = mInputs.Sum();
    TakeInput(mLeft, x);
    RunClocks(mLeft, nullptr);
    mAudioPending[0] = Output(mLeft) * mWetGain + x * mDryGain;
}

void BbdDelay::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    // Nothing is drawn unless the host has a display with exactly kDisplayCount items.
    if (!display || display->Count() != kDisplayCount)
        return;
    char text[32];
    // The delay in milliseconds, linear in time between the range's limits; for the example above,
    // 15.625 + 109.375 x 0.5 gives 70.
    std::snprintf(text, sizeof(text), "%.0f", mMinTime + (mMaxTime - mMinTime) * mTime);
    display->SetText(kTimeKnob, text);
    display->SetDirty(kTimeKnob);
    // A click toggles freeze and returns early, so the button shows the new state on the next
    // call.
    if (display->TakeClick(kFreezeButton)) {
        mFreeze = !mFreeze;
        return;
    }
    display->SetValue(kFreezeButton, mFreeze ? 1.0 : 0.0);
    display->SetDirty(kFreezeButton);
}

void StereoBbdDelay::SetSampleRate(double sampleRate)
{
    // The base call sizes and tunes the left channel; the right channel gets the same treatment
    // here.
    BbdDelay::SetSampleRate(sampleRate);
    SizeLine(mRight);
    TuneFilters(mRight);
}

void StereoBbdDelay::SetParam(unsigned idx, double value)
{
    // The base call runs first, so mStages already holds the new range when the right offset is
    // computed.
    BbdDelay::SetParam(idx, value);
    if (idx == kRange)
        mRight.line.SetDelay(ReadOffset(mRight));
    else if (idx == kTone)
        TuneFilters(mRight);
}

void StereoBbdDelay::ProcessSample()
{
    PublishAudio();
    if (mLeft.line.Size() <= 0 || mRight.line.Size() <= 0 || !(mClockStep >= kMinClockStep))
        return;
    // Each side takes its own scaled input with no summing, and both lines share one clock phase.
    const double left = mInputs.First();
    const double right = mInputs.Second();
    TakeInput(mLeft, left);
    TakeInput(mRight, right);
    RunClocks(mLeft, &mRight);
    mAudioPending[0] = Output(mLeft) * mWetGain + left * mDryGain;
    mAudioPending[1] = Output(mRight) * mWetGain + right * mDryGain;
}

void DescribeBbdDelay(ModuleDescriptor& d)
{
    DescribeBbdPorts(d);
    d.audioOutputs = 1;
}

void DescribeStereoBbdDelay(ModuleDescriptor& d)
{
    DescribeBbdPorts(d);
    d.audioOutputs = 2;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
}

void SetUpBbdDelayParams(int firstParam, ModuleHost& host)
{
    using enum BbdDelay::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kLevel1, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput1);
    b.Double(kLevel2, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput2);
    b.Double(kTime, 0.5, 0.0, 1.0, 0.001);
    // Defaults to the top range, 63 - 500 ms.
    b.Integer(kRange, BbdDelay::kRanges - 1, 0.0, BbdDelay::kRanges - 1);
    for (int i = 0; i < BbdDelay::kRanges; ++i)
        b.Param(kRange)->SetDisplayText(i, BbdDelay::kRangeTexts[i]);
    b.Double(kFeedback, 0.0, -1.0, 1.0, 0.01);
    b.Double(kTimeModDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kTimeMod);
    b.Double(kTone, 1.0, 0.0, 1.0, 0.01);
    b.Double(kMix, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDryWet);
    b.Selector(kFreezeGate);
}
