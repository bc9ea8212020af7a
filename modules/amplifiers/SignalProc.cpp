/*
 * Scales each of four audio inputs by a signed level and, when one is connected, a control signal.
 * The four results go to outputs A to D and their sum goes to the fifth. SetParam routes each flat
 * index to a channel's input, level or control selector, and ProcessSample recomputes all five
 * outputs every sample. The descriptor registers the input and control selectors as ports.
 */
#include "modules/amplifiers/SignalProc.h"

#include <cstring>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

void SignalProc::SetParam(unsigned idx, double value)
{
    // Indices at or past kParamCount are ignored.
    if (idx >= kParamCount)
        return;
    const unsigned n = idx / kChannelStride;
    switch (idx % kChannelStride) {
    case kInput:
        mInputs[n] = ResolveInput(value, kSignalAudio);
        break;
    case kLevel:
        mLevels[n] = value;
        break;
    default:
        mMods[n] = ResolveInput(value, kSignalMod);
        break;
    }
}

void SignalProc::ProcessSample()
{
    Copy(mAudioPending, mAudioOut);
    double sum = 0.0;
    for (int n = 0; n < kChannels; ++n) {
        // An unconnected input gives 0 on its output and adds nothing to the sum; otherwise input
        // 0.8, level -0.5 and a control of 0.5 give -0.2.
        double out = 0.0;
        // The control signal multiplies fully: there is no depth.
        if (mInputs[n])
            out = mMods[n] ? *mMods[n] * *mInputs[n] * mLevels[n] : *mInputs[n] * mLevels[n];
        mAudioPending[static_cast<std::size_t>(n)] = out;
        sum += out;
    }
    mAudioPending[kSumOutput] = sum;
}

void DescribeSignalProc(ModuleDescriptor& d)
{
    using enum SignalProc::Param;
    d.audioOutputs = SignalProc::kChannels + 1;
    d.paramsUsed = kParamCount;
    std::strcpy(d.audioLetters, "ABCDS");
    d.audioOutputNames = {"A", "B", "C", "D", "Summmed Output"};
    std::vector<int> inputs, mods;
    for (int n = 0; n < SignalProc::kChannels; ++n) {
        inputs.push_back(kInput + kChannelStride * n);
        mods.push_back(kMod + kChannelStride * n);
    }
    d.SetPortParams(kSignalAudio, inputs);
    d.SetPortParams(kSignalMod, mods);
}

void SetUpSignalProcParams(int firstParam, ModuleHost& host)
{
    using enum SignalProc::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    for (int n = 0; n < SignalProc::kChannels; ++n) {
        const int k = kChannelStride * n;
        b.Selector(k + kInput);
        // The level defaults to 0, so a new channel is silent until its level is moved away from
        // 0.
        b.Double(k + kLevel, 0.0, -1.0, 1.0, 0.01);
        b.Selector(k + kMod);
    }
}
