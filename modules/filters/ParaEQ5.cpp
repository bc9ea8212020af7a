/*
 * Runs a five-band peaking chain. SetSampleRate stores the rate and moves each band to its start
 * frequency. SetParam sends level and input indices to the input pair, the channel mode to a mono
 * or stereo flag, and each frequency and gain pair to its band. ProcessSample runs the chain on
 * the inputs into the pending outputs.
 */
#include "modules/filters/ParaEQ5.h"

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "modules/filters/EQ10.h"
#include "modules/filters/FilterLayout.h"

// The set-up of the inputs and channel mode is the graphic equalizer's.
static_assert(SameIndex(ParaEQ5::kLevel1, EQ10::kLevel1) && SameIndex(ParaEQ5::kInput2, EQ10::kInput2) &&
              SameIndex(ParaEQ5::kChannelMode, EQ10::kChannelMode));

void ParaEQ5::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    for (int k = 0; k < kBands; ++k)
        mBands.SetFrequency(k, kStartFrequencies[k], sampleRate);
}

void ParaEQ5::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevel1:
    case kInput1:
    case kLevel2:
    case kInput2:
        mInputs.Set(idx - kLevel1, value, [this](double v) { return ResolveInput(v, kSignalAudio); });
        break;
    case kChannelMode:
        // Values of 0.5 and up select stereo.
        mStereo = value >= 0.5;
        break;
    default:
        // Frequency and gain alternate per band: kFrequency1 + 5 is odd and falls in band 2, so it
        // sets band 2's gain.
        if (idx >= kFrequency1 && idx <= kGain5) {
            const unsigned band = (idx - kFrequency1) / 2;
            if ((idx - kFrequency1) % 2 == 1)
                mBands.SetGain(static_cast<int>(band), value);
            else if (mSampleRate > 0.0)
                mBands.SetFrequency(static_cast<int>(band), value, mSampleRate); // at once, at the stored rate
        }
        break;
    }
}

void ParaEQ5::ProcessSample()
{
    PublishAudio();
    mBands.Process(mInputs, mStereo, mAudioPending.data());
}

void DescribeParaEQ5(ModuleDescriptor& d)
{
    using enum ParaEQ5::Param;
    DescribeFilter(d, 2, kParamCount);
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
}

void SetUpParaEQ5Params(int firstParam, ModuleHost& host)
{
    using enum ParaEQ5::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    SetUpEqualizerInputParams(b);
    for (int k = 0; k < ParaEQ5::kBands; ++k) {
        // Frequencies run from 16 to 16000, and gains from -18 to 18.
        b.Double(kFrequency1 + 2 * k, ParaEQ5::kStartFrequencies[k], 16.0, 16000.0, 1.0, 2.0);
        b.Double(kGain1 + 2 * k, 0.0, -18.0, 18.0, 0.1);
    }
}
