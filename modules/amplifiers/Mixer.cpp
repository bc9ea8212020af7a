/*
 * Mixes four mono inputs into a stereo pair. Each channel's input is scaled by its level and split
 * between left and right by its pan, and both sums are scaled by one output level. SetParam
 * decodes a flat parameter index into a channel and a field, and ProcessSample reads the connected
 * inputs each sample. The two free functions register the ports and the parameter ranges.
 */
#include "modules/amplifiers/Mixer.h"

#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/DisplayCallbacks.h"
#include "modules/ParamBlock.h"

void Mixer::SetParam(unsigned idx, double value)
{
    // Indices below kOutputLevel belong to the channels; any index past kOutputLevel is ignored.
    if (idx < kOutputLevel) {
        const unsigned n = idx / kChannelStride;
        switch (idx % kChannelStride) {
        case kLevel:
            mLevels[n] = value;
            break;
        case kInput:
            mInputs[n] = ResolveInput(value, kSignalAudio);
            break;
        // Every field of a channel other than level and input is taken as its pan.
        default:
            mPans[n] = value;
            break;
        }
    } else if (idx == kOutputLevel) {
        mOutputLevel = value;
    }
}

void Mixer::ProcessSample()
{
    PublishAudio();
    double left = 0.0, right = 0.0;
    for (int n = 0; n < kChannels; ++n) {
        // An unconnected input adds nothing to either side.
        if (!mInputs[n])
            continue;
        const double c = mLevels[n] * *mInputs[n];
        // Linear pan: with level 0.5, input 1.0 and pan 0.25, c is 0.5, right gets 0.125 and left
        // gets 0.375; the two sides always add up to c.
        right += c * mPans[n];
        left += c - c * mPans[n];
    }
    mAudioPending[0] = left * mOutputLevel;
    mAudioPending[1] = right * mOutputLevel;
}

void DescribeMixer(ModuleDescriptor& d)
{
    d.audioOutputs = 2;
    d.paramsUsed = Mixer::kParamCount;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    d.SetPortParams(kSignalAudio, {Mixer::kInput, Mixer::kInput + 3, Mixer::kInput + 6, Mixer::kInput + 9});
}

void SetUpMixerParams(int firstParam, ModuleHost& host)
{
    ParamBlock b(host, firstParam);
    b.Clear();
    for (unsigned k = 0; k < Mixer::kOutputLevel; k += Mixer::kChannelStride) {
        b.Double(k + Mixer::kLevel, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
        b.Selector(k + Mixer::kInput);
        b.Double(k + Mixer::kPan, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayMixRatio);
    }
    b.Double(Mixer::kOutputLevel, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
}
