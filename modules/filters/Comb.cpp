/*
 * Keeps a delay line tuned to one period of a pitch, read from a table shared per sample rate.
 * SetSampleRate fetches or drops that table, sizes and allocates the line, and resets the
 * per-voice state; it must come before processing. SetParam stores mode, pitch index, feedback and
 * the clear gate, and passes indices 3 to 14 to the shared key-tracked controls. ControlTick turns
 * pitch, key tracking and modulation into a table index and changes the delay only when that index
 * changes. ProcessSample then runs one sample through the line, and StereoComb runs a second line
 * on the same positions.
 */
#include "modules/filters/Comb.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "framework/IParameter.h"
#include "framework/Text.h"
#include "modules/ParamBlock.h"
#include "dsp/FilterControl.h"
#include "dsp/GateRise.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"
#include "modules/filters/FilterLayout.h"

// The shared controls and set-up serve indices 3 to 14.
static_assert(SameIndex(Comb::kLevel1, KeyTrackedControls::kLevel1) &&
              SameIndex(Comb::kPitchDepth1, KeyTrackedControls::kDepth1) &&
              SameIndex(Comb::kDrive, KeyTrackedControls::kDrive) &&
              SameIndex(Comb::kFeedbackMod, KeyTrackedControls::kAmountMod));

namespace {

// The pitch mPitch points at while no source is set, so ControlTick can always dereference it.
const int kNoPitch = 0;

// Indexed by Mode: 0 Bypass, 1 Positive, 2 Negative.
const char* const kModeTexts[3] = {"Bypass", "Positive", "Negative"};

// The lowest usable pitch index as the knob's text sees it: the same at every
// rate once a table exists, 0 before.
std::atomic<std::int32_t> gDisplayLowestIndex{0};

// Shared by the mono form (one output) and the stereo form (two outputs).
void DescribeCombPorts(ModuleDescriptor& d, int outputs)
{
    using enum Comb::Param;
    DescribeFilter(d, outputs, kParamCount);
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kPitchMod1, kPitchMod2, kFeedbackMod});
    d.SetPortParams(kSignalGate, {kClear});
}

} // namespace

// Until SetPitchSource is called, key tracking measures from pitch 0.
Comb::Comb(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host), mPitch(&kNoPitch) {}

void Comb::SetSampleRate(double sampleRate)
{
    // Rates whose line would not fit an int32 position leave the comb without
    // a delay (it then passes half its input).
    if (!(sampleRate > 0.0) || !(sampleRate < 1e9))
        mTable.reset();
    else if (!mTable || mTable->sampleRate != sampleRate)
        mTable = SharedTableForRate<CombTable>(sampleRate);
    // The knob text reads only this one value, so relaxed order is used; without a table the last
    // stored value stays.
    if (mTable)
        gDisplayLowestIndex.store(mTable->lowestIndex, std::memory_order_relaxed);
    // Without a table the line is one sample long.
    mCore.SetLength(mTable ? mTable->lineLength : 1);
    mCore.AllocateLine(mLine);
    // Key tracking is measured from note 48, or from 48 * 128 when there is no host.
    mReferencePitch = mHost ? mHost->NoteToPitch(48) : 48 * 128;
    mLastGate = 0.0;
    mOffset = 1e-13;
    // Makes the next ControlTick look up the period in the new table.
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
        // Only mode 1 feeds back positively, since RunLine tests mMode == kPositive; every value
        // other than 0 and 1 gives inverted feedback.
        mMode = SaturatingInt32(std::floor(value));
        break;
    case kPitch: {
        const double m = mTable ? mTable->lowestIndex : 0;
        // Maps 0..1 linearly onto lowestIndex..kPitchMax, so 0.5 lands midway. Before a table
        // exists the low end is 0, and a value set then is not remapped when the table arrives.
        mPitchIndex = SaturatingInt32(std::floor((kPitchMax - m) * value + m));
        break;
    }
    case kFeedback:
        mFeedback = value;
        break;
    case kClear:
        mClearGate = ResolveInput(value, kSignalGate);
        break;
    default:
        // The lambda lets the shared controls resolve selector positions for both audio and
        // modulation kinds.
        mControls.Set(idx, value, [this](double v, int kind) { return ResolveInput(v, kind); });
        break;
    }
}

void Comb::ClearLines()
{
    std::fill(mLine.begin(), mLine.end(), 0.0);
}

void Comb::ControlTick(bool sounding)
{
    // Silent voices skip the whole update, including the clear gate's edge test.
    if (!sounding)
        return;
    const double m = mControls.frequencyMods.Sum();
    const double t = KeyTrackOffset(*mPitch, mReferencePitch, mControls.keyTracking);
    // Sum of key-tracking offset, pitch index and modulations. For example, an offset of 0, an
    // index of 5000 and modulations summing to 128 give 5128.
    const std::int32_t index = SaturatingInt32(t + static_cast<double>(mPitchIndex) + m);
    mEffectiveFeedback = ModulatedUnit(mFeedback, mControls.amountDepth, mControls.amountMod);
    if (GateRises(mClearGate, mLastGate))
        ClearLines();

    // Unchanged indices skip the table lookup, and with no table the period is left as it is.
    if (index == mCachedIndex || !mTable)
        return;
    mCachedIndex = index;
    // Pitches below the lowest usable one keep the longest delay the line holds.
    mCore.SetPeriod(mTable->period[std::clamp(index, mTable->lowestIndex, kPitchMax)]);
}

void Comb::ProcessSample()
{
    // Publishes the sample computed last call, so the output lags the input by one sample.
    PublishAudio();
    const double in = mControls.inputs.Sum();
    // Bypass passes the summed inputs through unchanged.
    if (mMode == kBypass) {
        mAudioPending[0] = in;
        return;
    }
    // The ±1e-13 offset flips sign every sample and is added to what enters the line.
    mOffset = -mOffset;
    mCore.WrapPositions();
    // Drive scales the input here, and RunLine divides the output by the same drive.
    mAudioPending[0] = RunLine(mLine, in * mControls.drive + mOffset);
    mCore.StepPositions();
}

void StereoComb::SetSampleRate(double sampleRate)
{
    // Runs first so the core's length is set before the right line is allocated to match it.
    Comb::SetSampleRate(sampleRate);
    mCore.AllocateLine(mLineRight);
}

void StereoComb::ClearLines()
{
    Comb::ClearLines();
    std::fill(mLineRight.begin(), mLineRight.end(), 0.0);
}

void StereoComb::ProcessSample()
{
    PublishAudio();
    // Each side takes its own input rather than the sum.
    const double left = mControls.inputs.First();
    const double right = mControls.inputs.Second();
    if (mMode == kBypass) {
        mAudioPending[0] = left;
        mAudioPending[1] = right;
        return;
    }
    // Both lines share one position pair, stepped once after both have run, with the same offset
    // added to each.
    mCore.WrapPositions();
    mOffset = -mOffset;
    mAudioPending[0] = RunLine(mLine, mOffset + mControls.drive * left);
    mAudioPending[1] = RunLine(mLineRight, mOffset + mControls.drive * right);
    mCore.StepPositions();
}

void DisplayCombPitchHz(double x, char* text)
{
    const double m = gDisplayLowestIndex.load(std::memory_order_relaxed);
    // Maps 0..1 onto lowestIndex..kPitchMax + 1, rounded to the nearest index; x = 0 gives
    // lowestIndex.
    const std::int32_t index = SaturatingInt32(std::floor(m + (kPitchMax + 1 - m) * x + 0.5));
    // The frequency is cut to whole Hz by the integer cast.
    text::FormatInt(text, IParameter::kDisplayTextLength, static_cast<long long>(PitchToFrequency(index)));
}

void DescribeComb(ModuleDescriptor& d)
{
    DescribeCombPorts(d, 1);
}

void DescribeStereoComb(ModuleDescriptor& d)
{
    DescribeCombPorts(d, 2);
}

void SetUpCombParams(int firstParam, ModuleHost& host)
{
    using enum Comb::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // The mode's first value is 1, which the constructor's default mMode also takes (Positive).
    b.Enum(kMode, 1, 3, kModeTexts);
    b.Double(kPitch, 0.0, 0.0, 1.0, 0.001, 0.5, DisplayCombPitchHz);
    b.Double(kFeedback, 0.0, 0.0, 1.0, 0.01);
    // Fills indices 3 to 14, whose layout the static_assert above ties to the comb's.
    SetUpKeyTrackedFilterParams(b);
    b.Selector(kClear);
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(CombTable);
