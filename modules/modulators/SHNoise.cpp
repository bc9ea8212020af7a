/*
 * Generates white and pink noise each sample and runs two sample-and-hold channels once per
 * control tick. A channel with a connected input samples it on a rising gate or, with no gate, on
 * its own StepClock. It holds that value on its mod output until the next sample. The same clock
 * runs the channel's LED, which a gate trigger starts for kTriggerTicks ticks. Every instance's
 * noise draws from one shared random sequence.
 */
#include "modules/modulators/SHNoise.h"

#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/RandomSequence.h"

namespace {

// The noise of every Sample + Hold draws from this one sequence.
constinit RandomSequence gRandom;

// A held value lasts until the next trigger, which may never come: a
// non-finite input is held as 0.
double Sampled(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

} // namespace

void SHNoise::SetClockRate(int i, double rate)
{
    mClocks[i].SetRate(rate);
}

void SHNoise::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kWhiteLevel:
        mWhiteLevel = value;
        break;
    case kPinkLevel:
        mPinkLevel = value;
        break;
    case kClockRateA:
    case kClockRateB:
        SetClockRate(static_cast<int>(idx - kClockRateA), value);
        break;
    case kTriggerA:
    case kTriggerB:
        mGate[idx - kTriggerA] = ResolveInput(value, kSignalGate);
        break;
    case kInputA:
    case kInputB:
        mInput[idx - kInputA] = ResolveInput(value, kSignalAudioOrMod);
        break;
    default:
        break;
    }
}

// Silence is ignored: the holds keep sampling either way.
void SHNoise::ControlTick(bool /*sounding*/)
{
    PublishMod(); // the pending values stay: each output holds its last sample
    for (int i = 0; i < kChannels; ++i) {
        if (!mInput[i])
            continue; // an unconnected channel does not even count
        StepClock& clock = mClocks[i];
        if (mGate[i]) {
            if (GateRises(mGate[i], mLastGate[i])) {
                mModPending[i] = Sampled(*mInput[i]);
                clock.Hold(kTriggerTicks);
            } else if (clock.Counter() > 0) {
                // With a gate, the clock only counts down the LED cycle started by the last
                // trigger.
                clock.SetCounter(clock.Counter() - 1);
            }
        } else {
            // The own clock samples one tick after each reload.
            if (clock.Rise())
                mModPending[i] = Sampled(*mInput[i]);
            clock.Countdown();
        }
    }
}

void SHNoise::ProcessSample()
{
    PublishAudio();
    // Two draws per sample, white first. Each instance's values depend on the order in which all
    // instances draw from the shared sequence.
    const double white = gRandom.NextValue();
    const double w = gRandom.NextValue();
    mAudioPending[0] = white * mWhiteLevel;
    // The second draw feeds the pink filter with a mix of 1.0.
    mAudioPending[1] = mPink.Next(w, 1.0) * mPinkLevel;
}

void SHNoise::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kDisplayCount)
        return;
    for (int i = 0; i < kChannels; ++i)
        display->SetHidden(kLedA + i, !mClocks[i].LedOn());
}

void DescribeSHNoise(ModuleDescriptor& d)
{
    using enum SHNoise::Param;
    d.audioOutputs = 2;
    d.modOutputs = 2;
    std::strcpy(d.audioLetters, "WP");
    d.audioOutputNames = {"White Noise", "Pink Noise"};
    d.modOutputNames = {"A", "B"};
    d.paramsUsed = kParamCount;
    d.SetPortParams(kSignalGate, {kTriggerA, kTriggerB});
    d.SetPortParams(kSignalAudioOrMod, {kInputA, kInputB});
}

void SetUpSHNoiseParams(int firstParam, ModuleHost& host)
{
    using enum SHNoise::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Double(kWhiteLevel, 0.0, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Double(kPinkLevel, 0.0, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    // Same default and range as the LFO rates.
    b.Double(kClockRateA, 5.5, 0.001, 100.0, 0.01, 4.0);
    b.Double(kClockRateB, 5.5, 0.001, 100.0, 0.01, 4.0);
    b.Selector(kTriggerA);
    b.Selector(kTriggerB);
    b.Selector(kInputA);
    b.Selector(kInputB);
}
