/*
 * Splits one audio input into ten resonator bands and follows each band's level with a one-pole
 * smoother. ProcessSample filters every sample and updates the pending levels, and ControlTick
 * publishes them as modulation outputs. SetParam places band pitches and turns the response
 * setting into the smoothing coefficient. That conversion needs the sample rate, so SetSampleRate
 * has to come before the response value.
 */
#include "modules/processors/Analyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"
#include "tuning/Pitch.h"

void Analyzer::SetSampleRate(double sampleRate)
{
    // The bands sit at pitch index 0 until parameters 2 to 11 come again;
    // the smoothing keeps its value until parameter 12 does.
    mSampleRate = sampleRate;
    for (int k = 0; k < kBands; ++k) {
        // Re-initialising both stages of every band is what leaves them at pitch index 0 until
        // their parameters arrive again.
        mFirst[k].Init(sampleRate);
        mSecond[k].Init(sampleRate);
    }
    std::fill(mModPending.begin(), mModPending.end(), 0.0);
}

void Analyzer::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevel:
        mLevel = value;
        break;
    case kInput:
        mInput = ResolveInput(value, kSignalAudio);
        break;
    case kResponse:
        // A response value sent while the rate is still 0 is dropped and the coefficient keeps its
        // old value.
        if (mSampleRate > 0.0) {
            // A follower cutoff from 40 Hz (0) down to 0.2 Hz (1).
            const double w = ((1.0 - value) * 39.8 + 0.2) * 2.0 * std::numbers::pi / mSampleRate;
            // At 0.5 the cutoff is 20.1 Hz; at 48 kHz, w is about 0.002631 and the coefficient is
            // about 0.002624.
            mSmoothing = w / (w + 1.0);
        }
        break;
    case kDouble:
        mDouble = value >= 0.5;
        break;
    default:
        if (idx >= kPitchA && idx <= kPitchJ) {
            // The value is scaled from 0..1 to the pitch-index range and then floored.
            const std::int32_t pitch = SaturatingInt32(std::floor(value * kPitchMax));
            // A band's first and second stages always share one pitch.
            for (ResonatorBand* b : {&mFirst[idx - kPitchA], &mSecond[idx - kPitchA]}) {
                b->pitch = pitch;
                b->SetPitch(0.0); // at once
            }
        }
        break;
    }
}

void Analyzer::ControlTick(bool /*sounding*/)
{
    // Only publishing happens here; the levels are followed sample by sample.
    PublishMod();
}

void Analyzer::ProcessSample()
{
    const double x = mLevel * Read(mInput);
    const double c = mSmoothing;
    if (mDouble) {
        for (int k = 0; k < kBands; ++k) {
            // Double mode cascades both stages, and the level taken from the result is halved.
            const double y = mFirst[k].Process(mSecond[k].Process(x));
            double& e = mModPending[static_cast<std::size_t>(k)];
            // The level moves a fraction c of the way toward |y|: with c = 0.01, e = 0 and |y| =
            // 1, it becomes 0.01.
            e = (1.0 - c) * e + c * std::fabs(0.5 * y);
        }
        return;
    }
    for (int k = 0; k < kBands; ++k) {
        const double y = mFirst[k].Process(x);
        double& e = mModPending[static_cast<std::size_t>(k)];
        // Single mode uses only the first stage of each band, at full level.
        e = (1.0 - c) * e + c * std::fabs(y);
    }
}

void DescribeAnalyzer(ModuleDescriptor& d)
{
    using enum Analyzer::Param;
    d.modOutputs = Analyzer::kBands;
    d.paramsUsed = kParamCount;
    d.extraParamsUsed = 0;
    std::strcpy(d.modLetters, "ABCDEFGHIJ");
    d.modOutputNames = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    d.SetPortParams(kSignalAudio, {kInput});
}

void SetUpAnalyzerParams(int firstParam, ModuleHost& host)
{
    using enum Analyzer::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kLevel, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput);
    for (int k = 0; k < Analyzer::kBands; ++k)
        b.Double(kPitchA + k, (50.0 + 7.0 * k) / 128.0, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kResponse, 0.5, 0.0, 1.0, 0.01);
    b.Bool(kDouble, false); // "off", "on"
}
