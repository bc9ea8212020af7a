/*
 * Runs three tuned resonator bands, on the summed inputs (mono) or with three bands per input
 * (stereo), and mixes dry and wet by the mix parameter. SetParam stores pitch indices in the
 * bands. ControlTick hands the summed pitch modulation to every band while the voice sounds, and
 * clears the band states once when it stops. The mono type publishes each band and the mix, the
 * stereo type only the two channel mixes.
 */
#include "modules/filters/Resonators.h"

#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"
#include "modules/filters/FilterLayout.h"
#include "tuning/Pitch.h"

namespace {

void DescribeResonatorsPorts(ModuleDescriptor& d, int outputs)
{
    using enum Resonators::Param;
    DescribeFilter(d, outputs, kParamCount);
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kPitchMod1, kPitchMod2});
}

std::int32_t PitchIndex(double value)
{
    // A value of 1.0 gives kPitchMax, and values between steps round down.
    return SaturatingInt32(std::floor(value * kPitchMax));
}

} // namespace

void Resonators::SetSampleRate(double sampleRate)
{
    // The bands sit at pitch index 0 until parameters 1 to 3 come again.
    for (ResonatorBand& b : mBands)
        b.Init(sampleRate);
    // Forgets sounding, so a following silent tick does not clear the bands again.
    mWasSounding = false;
}

void Resonators::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kMix:
        mMix = value;
        break;
    case kPitchA:
    case kPitchB:
    case kPitchC:
        // Heard from the next sounding control tick.
        mBands[idx - kPitchA].pitch = PitchIndex(value);
        break;
    case kLevel1:
    case kInput1:
    case kLevel2:
    case kInput2:
        mInputs.Set(idx - kLevel1, value, [this](double v) { return ResolveInput(v, kSignalAudio); });
        break;
    case kPitchDepth1:
    case kPitchMod1:
    case kPitchDepth2:
    case kPitchMod2:
        mPitchMods.Set(idx - kPitchDepth1, value, [this](double v) { return ResolveInput(v, kSignalMod); });
        break;
    default:
        break;
    }
}

void Resonators::TickBands(std::span<ResonatorBand> bands, bool sounding)
{
    // The summed modulation is applied to every band on each sounding tick.
    if (sounding) {
        mWasSounding = true;
        const double m = mPitchMods.Sum();
        for (ResonatorBand& b : bands)
            b.SetPitch(m);
        return;
    }
    // A voice that stops sounding rings no longer; its tuning stays.
    if (mWasSounding)
        for (ResonatorBand& b : bands)
            b.ClearState();
    mWasSounding = false;
}

void Resonators::ControlTick(bool sounding)
{
    TickBands(mBands, sounding);
}

void Resonators::ProcessSample()
{
    PublishAudio();
    const double x = mInputs.Sum();
    // With mix 0.5 the output is 0.5 * x plus kWetScale * 0.5 times the band sum.
    double mixed = (1.0 - mMix) * x;
    for (int k = 0; k < 3; ++k) {
        const double r = mBands[k].Process(x);
        // Each band's own output is its unscaled response.
        mAudioPending[static_cast<std::size_t>(kOutA + k)] = r;
        mixed += kWetScale * mMix * r;
    }
    mAudioPending[kMixedOut] = mixed;
}

void StereoResonators::SetSampleRate(double sampleRate)
{
    for (ResonatorBand& b : mStereoBands)
        b.Init(sampleRate);
    mWasSounding = false;
}

void StereoResonators::SetParam(unsigned idx, double value)
{
    // A stereo pitch sets band k on both channels (k and k + 3); every other index goes to the
    // base handler.
    if (idx >= kPitchA && idx <= kPitchC) {
        const std::int32_t pitch = PitchIndex(value);
        mStereoBands[idx - kPitchA].pitch = pitch;
        mStereoBands[idx - kPitchA + 3].pitch = pitch;
        return;
    }
    Resonators::SetParam(idx, value);
}

void StereoResonators::ControlTick(bool sounding)
{
    TickBands(mStereoBands, sounding);
}

void StereoResonators::ProcessSample()
{
    PublishAudio();
    const double in[2] = {mInputs.First(), mInputs.Second()};
    for (int c = 0; c < 2; ++c) {
        // Channel c uses bands 3c to 3c + 2.
        ResonatorBand* bands = mStereoBands + 3 * c;
        const double x = in[c];
        const double wet = bands[0].Process(x) + bands[1].Process(x) + bands[2].Process(x);
        mAudioPending[static_cast<std::size_t>(c)] = (1.0 - mMix) * x + kWetScale * mMix * wet;
    }
}

void DescribeResonators(ModuleDescriptor& d)
{
    DescribeResonatorsPorts(d, 4);
    std::strcpy(d.audioLetters, "MABC");
    d.audioOutputNames = {"Mixed Output", "Resonator A", "Resonator B", "Resonator C"};
}

void DescribeStereoResonators(ModuleDescriptor& d)
{
    DescribeResonatorsPorts(d, 2);
}

void SetUpResonatorsParams(int firstParam, ModuleHost& host)
{
    using enum Resonators::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // Mix defaults to 0.5; the three pitches default to 0.3, 0.5 and 0.7.
    b.Double(kMix, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayMixRatio);
    b.Double(kPitchA, 0.3, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kPitchB, 0.5, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kPitchC, 0.7, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    SetUpInputAndModParams(b, kLevel1);
}
