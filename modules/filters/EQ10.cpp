/*
 * Sets each band's fixed centre frequency when the rate arrives, and routes block parameters to
 * the input pair, the channel mode or a band's gain. Per sample the previous output is published
 * and the ten-band chain runs on the inputs.
 */
#include "modules/filters/EQ10.h"

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "modules/filters/FilterLayout.h"

void EQ10::SetSampleRate(double sampleRate)
{
    for (int k = 0; k < kBands; ++k)
        mBands.SetFrequency(k, kFrequencies[k], sampleRate);
}

void EQ10::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevel1:
    case kInput1:
    case kLevel2:
    case kInput2:
        // Maps level 1, input 1, level 2 and input 2 onto the pair's slots 0 to 3.
        mInputs.Set(idx - kLevel1, value, [this](double v) { return ResolveInput(v, kSignalAudio); });
        break;
    case kChannelMode:
        // Values of 0.5 and above select Stereo (the enum's 1).
        mStereo = value >= 0.5;
        break;
    default:
        if (idx >= kGain16000 && idx <= kGain30)
            mBands.SetGain(static_cast<int>(kGain30 - idx), value);
        break;
    }
}

void EQ10::ProcessSample()
{
    PublishAudio();
    mBands.Process(mInputs, mStereo, mAudioPending.data());
}

void DescribeEQ10(ModuleDescriptor& d)
{
    using enum EQ10::Param;
    DescribeFilter(d, 2, kParamCount);
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
}

void SetUpEQ10Params(int firstParam, ModuleHost& host)
{
    using enum EQ10::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    SetUpEqualizerInputParams(b);
    for (unsigned i = kGain16000; i <= kGain30; ++i)
        b.Double(i, 0.0, -18.0, 18.0, 0.1);
}
