/*
 * Tunes ten band pairs from pitch parameters and a shared shift, and takes each band's output
 * level from an extra-parameter modulation source. SetParam and UpdateBand keep all four band
 * arrays at the same pitch, so the mono/stereo and single/double modes can switch without
 * retuning. ProcessSample publishes the previous sample, then runs the left input, and the right
 * one when both are set, through Run, which sums only the bands that have a level source.
 */
#include "modules/filters/FilterBank.h"

#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "framework/IParameter.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"
#include "tuning/Pitch.h"

void FilterBank::SetSampleRate(double sampleRate)
{
    // The bands pass nothing until parameters 3 to 13 come again.
    for (ResonatorBand* stage : {mFirstLeft, mFirstRight, mSecondLeft, mSecondRight})
        for (int k = 0; k < kBands; ++k)
            stage[k].Init(sampleRate);
}

void FilterBank::UpdateBand(int k)
{
    // All four sections of band k get the same saturated pitch.
    const std::int32_t pitch = SaturatingInt32(mBandPitch[k]);
    for (ResonatorBand* stage : {mFirstLeft, mFirstRight, mSecondLeft, mSecondRight}) {
        stage[k].pitch = pitch;
        stage[k].SetPitch(mShift);
    }
}

void FilterBank::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevel:
        mLevel = value;
        break;
    case kInputLeft:
    case kInputRight:
        (idx == kInputLeft ? mInputLeft : mInputRight) = ResolveInput(value, kSignalAudio);
        // Stereo needs both inputs; a right input alone gives silence, since ProcessSample needs
        // the left one.
        mStereo = mInputLeft && mInputRight;
        break;
    case kShift:
        mShift = value;
        for (int k = 0; k < kBands; ++k)
            UpdateBand(k);
        break;
    case kDouble:
        mDouble = value >= 0.5;
        break;
    default:
        if (idx >= kPitchA && idx <= kPitchJ) {
            // Maps 0..1 onto 0..kPitchMax, floored.
            mBandPitch[idx - kPitchA] = std::floor(value * kPitchMax);
            UpdateBand(static_cast<int>(idx - kPitchA));
        }
        break;
    }
}

void FilterBank::SetExtraInput(unsigned idx, double value)
{
    // Extra indices at or beyond kExtraCount are ignored.
    if (idx < kExtraCount)
        mBandLevel[idx] = ResolveInput(value, kSignalMod);
}

double FilterBank::Run(double x, ResonatorBand* first, ResonatorBand* second)
{
    // Bands without a level input do not run at all.
    double sum = 0.0;
    // Double mode puts two sections in series per band and uses twice the single-section scale
    // (0.632 against 0.316).
    if (mDouble) {
        for (int k = 0; k < kBands; ++k)
            if (mBandLevel[k])
                sum += second[k].Process(first[k].Process(x)) * *mBandLevel[k] * kDoubleScale;
    } else {
        for (int k = 0; k < kBands; ++k)
            if (mBandLevel[k])
                sum += first[k].Process(x) * *mBandLevel[k] * kSingleScale;
    }
    return sum;
}

void FilterBank::ProcessSample()
{
    if (!mInputLeft) {
        // Nothing pending either, so a reconnected input starts from silence.
        mAudioPending[0] = mAudioPending[1] = 0.0;
        PublishAudio();
        return;
    }
    // In mono the right output is a copy of the left.
    PublishAudio(0, mAudioPending[0]);
    // In mono the right output publishes the left's pending sample.
    PublishAudio(1, mAudioPending[mStereo ? 1 : 0]);
    // The level scales the input before it enters the bands.
    mAudioPending[0] = Run(mLevel * *mInputLeft, mFirstLeft, mSecondLeft);
    if (mStereo)
        mAudioPending[1] = Run(mLevel * *mInputRight, mFirstRight, mSecondRight);
}

void DescribeFilterBank(ModuleDescriptor& d)
{
    using enum FilterBank::Param;
    d.audioOutputs = 2;
    d.paramsUsed = kParamCount;
    d.extraParamsUsed = FilterBank::kExtraCount;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    d.SetPortParams(kSignalAudio, {kInputLeft, kInputRight});
    // A negative port value v names extra parameter v + 16.
    std::vector<int> levels;
    for (int k = 0; k < FilterBank::kBands; ++k)
        levels.push_back(k - kParamsPerSlot);
    d.SetPortParams(kSignalMod, levels);
}

void SetUpFilterBankParams(int firstParam, ModuleHost& host)
{
    using enum FilterBank::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // The level runs from 0 to 2 and starts at 1, shown in decibels.
    b.Double(kLevel, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputLeft);
    b.Selector(kInputRight);
    for (int k = 0; k < FilterBank::kBands; ++k)
        b.Double(kPitchA + k, (50.0 + 7.0 * k) / 128.0, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    // The shift spans ±6144.5, shown in octaves.
    b.Double(kShift, 0.0, -6144.5, 6144.5, 0.01, 1.0, DisplayOctaves);
    b.Bool(kDouble, false); // "off", "on"
    // The band level inputs are the slot's extra parameters 0 to 9: source
    // selectors that the source-list rebuild fills.
    ParamBlock extras(host, ExtraParamIndex(firstParam / kParamsPerSlot, 0));
    for (int j = 0; j < FilterBank::kBands; ++j)
        extras.Selector(FilterBank::kLevelA + j);
}
