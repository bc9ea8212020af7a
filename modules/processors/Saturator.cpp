/*
 * Runs two independent saturation channels: each patched input is low-pass filtered, multiplied by
 * a pre-gain, soft clipped and scaled by a post-gain. ControlTick turns gain, drive, drive
 * modulation and compensation into those two gains and retunes the channel's filter to post-gain x
 * 15000 Hz. ProcessSample applies them per sample; the channels share only the sample rate.
 */
#include "modules/processors/Saturator.h"

#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

Saturator::Saturator(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host)
{
    // Tuned at the default rate of 44100 Hz until SetSampleRate is called.
    for (ZdfLowPass4& f : mFilters)
        f.SetCoefficients(kCutoff, 0.0, mSampleRate);
}

void Saturator::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    // The filter states are kept.
    for (ZdfLowPass4& f : mFilters)
        f.SetCoefficients(kCutoff, 0.0, sampleRate);
}

double Saturator::Clip(double b)
{
    if (b < -3.0)
        return -1.0;
    if (b > 3.0)
        return 1.0;
    const double b2 = b * b;
    // The curve has slope 1 at 0 and meets +-1 at +-3 with slope 0: b = 3 gives 3 x 36 / 108 = 1,
    // so the clamp joins it without a kink.
    return b * (b2 + 27.0) / (9.0 * b2 + 27.0);
}

void Saturator::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kGainA:
        mChannels[0].gain = value;
        break;
    case kInputA:
        mChannels[0].input = ResolveInput(value, kSignalAudio);
        break;
    case kGainB:
        mChannels[1].gain = value;
        break;
    case kInputB:
        mChannels[1].input = ResolveInput(value, kSignalAudio);
        break;
    case kDriveA:
        mChannels[0].drive = value;
        break;
    case kDriveDepthA:
        mChannels[0].depth = value;
        break;
    case kDriveModA:
        mChannels[0].driveMod = ResolveInput(value, kSignalMod);
        break;
    case kDriveB:
        mChannels[1].drive = value;
        break;
    case kDriveDepthB:
        mChannels[1].depth = value;
        break;
    case kDriveModB:
        mChannels[1].driveMod = ResolveInput(value, kSignalMod);
        break;
    case kCompensateA:
        // Stored as 1 - value: compensation 1 keeps the post-gain at 1, and 0 divides the output
        // by drive + 1.
        mChannels[0].oneMinusCompensate = 1.0 - value;
        break;
    case kCompensateB:
        mChannels[1].oneMinusCompensate = 1.0 - value;
        break;
    default:
        break;
    }
}

void Saturator::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    for (int c = 0; c < kChannels; ++c) {
        Channel& ch = mChannels[c];
        double d = ch.drive;
        if (ch.driveMod) {
            // The depth crossfades the drive toward 11 times the control value.
            d = (11.0 * *ch.driveMod - ch.drive) * ch.depth + ch.drive;
            if (d != d)
                d = ch.drive; // a NaN modulation leaves the knob's drive
            // Only a modulated drive is clamped at 0, since a depth of -1 gives 2 x drive - 11 x
            // control, which can go negative.
            if (d < 0.0)
                d = 0.0;
        }
        // Beyond kMaxDrive 2^d is infinite, and an infinite gain times a
        // silent input is NaN.
        if (d > kMaxDrive)
            d = kMaxDrive;
        ch.preGain = std::exp2(d) * ch.gain;
        // Example: drive 2 and compensation 0.5 give a pre-gain of 4 x gain and a post-gain of 1 /
        // (2 x 0.5 + 1) = 0.5, so the filter moves to 7500 Hz.
        ch.postGain = 1.0 / (d * ch.oneMinusCompensate + 1.0);
        mFilters[c].SetCoefficients(ch.postGain * kCutoff, 0.0, mSampleRate);
    }
}

void Saturator::ProcessSample()
{
    PublishAudio();
    for (int c = 0; c < kChannels; ++c) {
        const Channel& ch = mChannels[c];
        double out = 0.0;
        if (ch.input)
            out = Clip(mFilters[c].Process(*ch.input) * ch.preGain) * ch.postGain;
        mAudioPending[static_cast<std::size_t>(c)] = out;
    }
}

void DescribeSaturator(ModuleDescriptor& d)
{
    using enum Saturator::Param;
    d.audioOutputs = 2;
    d.paramsUsed = kParamCount;
    std::strcpy(d.audioLetters, "AB");
    d.audioOutputNames = {"A", "B"};
    d.SetPortParams(kSignalAudio, {kInputA, kInputB});
    d.SetPortParams(kSignalMod, {kDriveModA, kDriveModB});
}

void SetUpSaturatorParams(int firstParam, ModuleHost& host)
{
    using enum Saturator::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kGainA, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputA);
    b.Double(kGainB, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputB);
    b.Double(kDriveA, 0.0, 0.0, 11.0, 0.01);
    b.Double(kDriveDepthA, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kDriveModA);
    b.Double(kDriveB, 0.0, 0.0, 11.0, 0.01);
    b.Double(kDriveDepthB, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kDriveModB);
    b.Double(kCompensateA, 0.5, 0.0, 1.0, 0.01);
    b.Double(kCompensateB, 0.5, 0.0, 1.0, 0.01);
}
