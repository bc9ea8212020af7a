/*
 * Quantises two audio channels to a number of steps that each channel's bits setting chooses,
 * optionally modulated. SetParam finds the channel and the field from the index stride.
 * ControlTick turns bits into a step count and its inverse once per tick. ProcessSample publishes
 * the previous values and then scales, rounds and rescales each connected input.
 */
#include "modules/processors/BitReducer.h"

#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "framework/IParameter.h"
#include "framework/Text.h"
#include "modules/ParamBlock.h"

void DisplayBits(double x, char* text)
{
    // The display shows 2^(4x) bits: 0.5 shows as 4.00.
    text::FormatFixed(text, IParameter::kDisplayTextLength, std::exp2(4.0 * x), 2);
}

double BitReducer::StepCount(double b)
{
    // A setting b gives 2^(2^(4b)) - 1 steps: 0 gives 1, 0.5 gives 15 and 1 gives 65535.
    return std::exp2(std::exp2(4.0 * b)) - 1.0;
}

void BitReducer::SetParam(unsigned idx, double value)
{
    if (idx >= kParamCount)
        return;
    // The channel comes from the quotient and the field from the remainder, so the index
    // kChannelStride + kScale sets channel 1's scale.
    const unsigned c = idx / kChannelStride;
    switch (idx % kChannelStride) {
    case kGain:
        mGains[c] = value;
        break;
    case kInput:
        mInputs[c] = ResolveInput(value, kSignalAudio);
        break;
    case kScale:
        mScales[c] = value;
        // Storing the inverse lets each sample multiply instead of divide.
        mInverseScales[c] = 1.0 / value;
        break;
    case kBits:
        mBits[c] = value;
        break;
    case kBitsDepth:
        mDepths[c] = value;
        break;
    default:
        // Every offset not matched above is taken as the bits modulation selector.
        mBitsMods[c] = ResolveInput(value, kSignalMod);
        break;
    }
}

void BitReducer::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    for (int c = 0; c < kChannels; ++c) {
        // The unmodulated setting is not clamped here; its range comes from the parameter record.
        double b = mBits[c];
        if (mBitsMods[c]) {
            b = mDepths[c] * *mBitsMods[c] + mBits[c];
            // A NaN modulation leaves the knob's depth; infinities clamp.
            if (b != b)
                b = mBits[c];
            // Depth 1, modulation 0.8 and bits 0.5 give 1.3, which clamps to 1.0.
            b = b < 0.0 ? 0.0 : (b > 1.0 ? 1.0 : b);
        }
        mSteps[c] = StepCount(b);
        mInverseSteps[c] = 1.0 / mSteps[c];
    }
}

void BitReducer::ProcessSample()
{
    // The values computed on the sample before are published first, so output lags one sample.
    PublishAudio();
    for (int c = 0; c < kChannels; ++c) {
        // An unconnected channel outputs 0 like the other processors, rather
        // than holding the last value it computed.
        if (!mInputs[c]) {
            mAudioPending[static_cast<std::size_t>(c)] = 0.0;
            continue;
        }
        const double L = mSteps[c];
        // std::round takes halves away from zero; nothing clips, so inputs
        // beyond -scale..+scale land on further steps.
        const double q = std::round((mGains[c] * *mInputs[c] * mInverseScales[c] + 1.0) * 0.5 * L);
        mAudioPending[static_cast<std::size_t>(c)] = (q * mInverseSteps[c] - 0.5) * 2.0 * mScales[c];
    }
}

void DescribeBitReducer(ModuleDescriptor& d)
{
    using enum BitReducer::Param;
    d.audioOutputs = 2;
    d.paramsUsed = kParamCount;
    std::strcpy(d.audioLetters, "AB");
    d.audioOutputNames = {"A", "B"};
    // Channel 1's ports are channel 0's indices offset by one stride.
    d.SetPortParams(kSignalAudio, {kInput, kChannelStride + kInput});
    d.SetPortParams(kSignalMod, {kBitsMod, kChannelStride + kBitsMod});
}

void SetUpBitReducerParams(int firstParam, ModuleHost& host)
{
    using enum BitReducer::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    for (int c = 0; c < BitReducer::kChannels; ++c) {
        const int k = kChannelStride * c;
        b.Double(k + kGain, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
        b.Selector(k + kInput);
        // The scale's minimum of 0.0625 keeps its stored inverse finite.
        b.Double(k + kScale, 1.0, 0.0625, 2.0, 0.01, 1.0, DisplayDecibels);
        b.Double(k + kBits, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayBits);
        b.Double(k + kBitsDepth, 0.0, -1.0, 1.0, 0.01);
        b.Selector(k + kBitsMod);
    }
}
