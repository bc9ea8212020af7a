/*
 * Records two inputs into a pair of ring buffers sized from the sample rate. On each display
 * update, it averages into columns the window that starts just after the latest trigger crossing
 * that still leaves a full window of history, and hands those columns to the slot's scope display.
 * Until SetSampleRate runs, the capacity is zero and recording does nothing. SetParam and
 * SetSampleRate both go through SetWindow, so the window in samples follows both the rate and the
 * time setting. SetSampleRate, SetParam, ProcessSample and UpdateDisplay return at once unless the
 * voice index is 0.
 */
#include "modules/tools/ScopeTool.h"

#include <cmath>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "framework/IParameter.h"
#include "platform/Text.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"

void DisplayScopeTime(double x, char* text)
{
    text::FormatFixed(text, IParameter::kDisplayTextLength, x, x < 10.0 ? 2 : (x < 100.0 ? 1 : 0));
}

// Without a host the index is 0, so the instance works.
ScopeTool::ScopeTool(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
    : Module(desc, voice, host), mVoiceIndex(host ? host->VoiceIndex(voice) : 0)
{
}

void ScopeTool::SetSampleRate(double sampleRate)
{
    if (!Works())
        return;
    mSampleRate = sampleRate;
    PooledVector<double>().swap(mHistoryA);
    PooledVector<double>().swap(mHistoryB);
    mWritePosition = 0;
    // At 48000 Hz this is 48000 × 4000 / 1000 = 192000 entries, then clamped to 0..kMaxCapacity.
    const std::int32_t capacity = SaturatingInt32(sampleRate * (kHistorySeconds * 1000.0) / 1000.0);
    mCapacity = capacity < 0 ? 0 : (capacity > kMaxCapacity ? kMaxCapacity : capacity);
    mHistoryA.assign(static_cast<std::size_t>(mCapacity), 0.0);
    mHistoryB.assign(static_cast<std::size_t>(mCapacity), 0.0);
    // A lower rate may leave the window longer than the history.
    SetWindow(mTimeMs);
}

void ScopeTool::SetWindow(double milliseconds)
{
    // 100 ms at 48000 Hz gives 4800. The value is clamped to the capacity, then raised to at least
    // 1, so even a zero capacity leaves a window of 1.
    std::int32_t w = SaturatingInt32(milliseconds * mSampleRate / 1000.0);
    if (w >= mCapacity)
        w = mCapacity;
    if (w <= 0)
        w = 1;
    mWindowLength = w;
}

void ScopeTool::SetParam(unsigned idx, double value)
{
    if (!Works())
        return;
    switch (idx) {
    case kGainA:
        mGainA = value;
        break;
    case kInputA:
        mInputA = ResolveInput(value, kSignalAudioOrMod);
        break;
    case kGainB:
        mGainB = value;
        break;
    case kInputB:
        mInputB = ResolveInput(value, kSignalAudioOrMod);
        break;
    case kMode:
        mXY = value >= 0.5;
        // The mode and the time change the drawing, so a redraw is asked for even while nothing
        // runs.
        mRedrawPending = true;
        break;
    case kTime:
        mTimeMs = value;
        SetWindow(value);
        mRedrawPending = true;
        break;
    case kTriggerLevel:
        mTriggerLevel = value;
        break;
    case kTriggerSlope:
        mFalling = value >= 0.5;
        break;
    default:
        break;
    }
}

void ScopeTool::ProcessSample()
{
    if (!Works() || mCapacity <= 0)
        return;
    // After the last increment the position may equal the capacity; wrapping here keeps it one
    // past the newest sample for ComputeColumns.
    if (mWritePosition >= mCapacity)
        mWritePosition = 0;
    // The raw values: the gains act only on the display.
    const std::size_t i = static_cast<std::size_t>(mWritePosition);
    mHistoryA[i] = Read(mInputA);
    mHistoryB[i] = Read(mInputB);
    ++mWritePosition;
}

void ScopeTool::UpdateDisplay()
{
    if (!Works())
        return;
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kDisplayCount)
        return;
    // A scope that is not running recomputes only when a redraw is pending; otherwise it
    // republishes its last columns with running cleared.
    const bool running = (!mVoice || mHost->VoiceInUse(mVoice)) && (mInputA || mInputB);
    mTrace.running = running;
    if (mRedrawPending || running) {
        mRedrawPending = false;
        for (int j = 0; j < ScopeTrace::kColumns; ++j)
            mTrace.columnsA[j] = mTrace.columnsB[j] = 0;
        mTrace.xy = mXY;
        if (mCapacity > 0)
            ComputeColumns();
    }
    display->SetTrace(kScopeDisplay, mTrace);
    display->SetDirty(kScopeDisplay);
}

void ScopeTool::ComputeColumns()
{
    const std::int32_t capacity = mCapacity;
    const double* a = mHistoryA.data();
    const double* b = mHistoryB.data();
    // With 110 columns, a 4800-sample window gives step 43.64 and n = 44 samples averaged per
    // column.
    const double step = mWindowLength / static_cast<double>(ScopeTrace::kColumns);
    const std::int32_t n = static_cast<std::int32_t>(std::ceil(step));

    // The window ends at or before the newest sample.
    std::int32_t h = mWritePosition - mWindowLength;
    if (h < 0)
        h += capacity;

    // Backwards from there to the latest crossing of the level on input A
    // (raw values, both comparisons strict); without one, h stays at the last
    // position visited.
    double later = a[h];
    // The search goes at most capacity - 1 steps back, so no sample is visited twice.
    for (std::int32_t i = 1; i < capacity; ++i) {
        h = h == 0 ? capacity - 1 : h - 1;
        const double m = a[h];
        // Rising means the earlier sample is below the level and the later one above it.
        if (mFalling ? (m > mTriggerLevel && mTriggerLevel > later) : (m < mTriggerLevel && mTriggerLevel < later))
            break;
        later = m;
    }

    // From the sample just after the crossing; every read index wraps before
    // it can equal the capacity.
    double s = h + 1.0;
    for (int j = 0; j < ScopeTrace::kColumns; ++j) {
        // Rounded to the nearest sample. Since s < capacity, only rounding up can reach capacity,
        // which the next line undoes.
        std::int32_t k = static_cast<std::int32_t>(std::floor(s + 0.5));
        if (k >= capacity)
            k -= capacity;
        double sumA = 0.0, sumB = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            sumA += a[k];
            sumB += b[k];
            if (++k == capacity)
                k = 0;
        }
        // The column is average × 55 × gain, rounded: an average of 0.5 at gain 1 gives
        // floor(28.0) = 28.
        mTrace.columnsB[j] = SaturatingInt32(std::floor(sumB * 55.0 / n * mGainB + 0.5));
        mTrace.columnsA[j] = SaturatingInt32(std::floor(sumA * 55.0 / n * mGainA + 0.5));
        s += step;
        if (s >= capacity)
            s -= capacity;
    }
}

// The type has no describe function of its own elsewhere: this is the slot
// set-up's description of it, kept with the class.
void DescribeScopeTool(ModuleDescriptor& d)
{
    using enum ScopeTool::Param;
    d.paramsUsed = kParamCount;
    d.SetPortParams(kSignalAudioOrMod, {kInputA, kInputB});
}

void SetUpScopeToolParams(int firstParam, ModuleHost& host)
{
    using enum ScopeTool::Param;
    static const char* const kModeTexts[2] = {"X+Y", "XY"};
    static const char* const kSlopeTexts[2] = {"Rising Edge", "Falling Edge"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kGainA, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputA);
    b.Double(kGainB, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputB);
    b.Enum(kMode, 0, 2, kModeTexts);
    b.Double(kTime, 100.0, 0.5, 2000.0, 0.01, 4.0, DisplayScopeTime);
    b.Double(kTriggerLevel, 0.0, -1.5, 1.5, 0.01);
    b.Enum(kTriggerSlope, 0, 2, kSlopeTexts);
}
