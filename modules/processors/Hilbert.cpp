/*
 * Builds the parts of a frequency shifter without wiring them together. Each patched audio input
 * runs through its own HilbertPair into a real and an imaginary output. A 28-bit phase accumulator
 * reads one sine table at two phases a quarter cycle apart for the cosine and sine outputs. Two
 * ring modulators multiply pairs of patched inputs. SetParam stores knob values and resolved input
 * pointers, ControlTick turns knob and modulation into a per-sample phase increment, and
 * ProcessSample, run once per sample, writes all nine outputs.
 */
#include "modules/processors/Hilbert.h"

#include <cmath>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "framework/IParameter.h"
#include "framework/Text.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SineTable.h"

void DisplayShiftHz(double x, char* text)
{
    // Example: a knob at 0.5 gives 0.5 x 0.125 x 5000 = 312.5 Hz, shown with one decimal; at -0.9
    // it gives -3280.5 Hz, shown with none.
    const double f = Hilbert::ShiftOfKnob(x);
    text::FormatFixed(text, IParameter::kDisplayTextLength, f, std::abs(f) < 1000.0 ? 1 : 0);
}

Hilbert::Hilbert(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
    : Module(desc, voice, host), mSine(sine::Table())
{
}

void Hilbert::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    // Zeroing both phases and the increment puts the generator back at its start, and it stays
    // still until the next control tick.
    mPhase1 = 0;
    mPhase2 = 0;
    mIncrement = 0;
    mPairA.Reset();
    mPairB.Reset();
}

void Hilbert::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kInputA:
        mInputA = ResolveInput(value, kSignalAudio);
        break;
    case kInputB:
        mInputB = ResolveInput(value, kSignalAudio);
        break;
    case kGenerator:
        mGenerator = value >= 0.5;
        break;
    case kFrequency:
        mFrequencyHz = ShiftOfKnob(value);
        break;
    case kFrequencyDepth:
        // At full depth 1, a control value of 1 adds 5000 Hz to the knob's shift.
        mDepthHz = value * kMaxShift;
        break;
    case kFrequencyMod:
        mFrequencyMod = ResolveInput(value, kSignalMod);
        break;
    case kRingA1:
        mRingA1 = ResolveInput(value, kSignalAudio);
        break;
    case kRingA2:
        mRingA2 = ResolveInput(value, kSignalAudio);
        break;
    case kRingB1:
        mRingB1 = ResolveInput(value, kSignalAudio);
        break;
    case kRingB2:
        mRingB2 = ResolveInput(value, kSignalAudio);
        break;
    default:
        break;
    }
}

void Hilbert::ControlTick(bool sounding)
{
    // While the generator is off or the voice is silent, the increment and the phases are left as
    // they are.
    if (!sounding || !mGenerator)
        return;
    double f = mFrequencyHz + (mFrequencyMod ? mDepthHz * *mFrequencyMod : 0.0);
    if (f != f)
        f = mFrequencyHz; // a NaN modulation leaves the knob's shift
    // Clamping before the conversion keeps the increment within 5000 x 2^28 / rate either way.
    f = f < -kMaxShift ? -kMaxShift : (f > kMaxShift ? kMaxShift : f);
    // Negative for a negative shift: the phase runs backwards.
    mIncrement = SaturatingInt32(std::floor(f * 268435456.0 / mSampleRate));
    // Re-derived at every tick, so the sine's phase sits exactly a quarter cycle (2^26 of the 2^28
    // units) behind the cosine's.
    mPhase2 = (mPhase1 - kQuarterCycle) & kPhaseMask;
}

void Hilbert::ProcessSample()
{
    // Runs before any pending value is overwritten below, so the buffer it works on still holds
    // the previous call's results.
    Copy(mAudioPending, mAudioOut);
    double* out = mAudioPending.data();

    if (mInputA) {
        // An unpatched input gives zero on both of its outputs instead of running its pair, whose
        // state then stays as it was.
        mPairA.Process(*mInputA, out[kRealA], out[kImagA]);
    } else {
        out[kRealA] = 0.0;
        out[kImagA] = 0.0;
    }
    if (mInputB) {
        mPairB.Process(*mInputB, out[kRealB], out[kImagB]);
    } else {
        out[kRealB] = 0.0;
        out[kImagB] = 0.0;
    }

    if (mGenerator) {
        // theta = 2 pi phase 1 / 2^28: Cosine = sin(theta), Sine = sin(theta - pi/2).
        out[kCosine] = mSine[mPhase1 >> 16];
        out[kSine] = mSine[mPhase2 >> 16];
        // A negative increment wraps modulo 2^32, a multiple of 2^28, so adding it and masking
        // steps the phase backwards: -1 becomes 0xFFFFFFFF and turns phase 0 into 0x0FFFFFFF.
        const std::uint32_t increment = static_cast<std::uint32_t>(mIncrement);
        mPhase1 = (mPhase1 + increment) & kPhaseMask;
        mPhase2 = (mPhase2 + increment) & kPhaseMask;
    } else {
        // A generator switched off is silent rather than holding its last
        // values as a constant offset into the ring modulators.
        out[kCosine] = 0.0;
        out[kSine] = 0.0;
    }

    // A ring output is zero unless both of its inputs are patched.
    out[kRingA] = mRingA1 && mRingA2 ? *mRingA1 * *mRingA2 : 0.0;
    out[kRingB] = mRingB1 && mRingB2 ? *mRingB1 * *mRingB2 : 0.0;
    // The sum reuses the two products just written, so it carries this sample's values.
    out[kRingSum] = out[kRingA] + out[kRingB];
}

void DescribeHilbert(ModuleDescriptor& d)
{
    using enum Hilbert::Param;
    d.audioOutputs = Hilbert::kOutputCount;
    d.paramsUsed = kParamCount;
    // Nine letters, one per output, in the order of the names below.
    std::strcpy(d.audioLetters, "RIriCSAB+");
    d.audioOutputNames = {"A Real", "A Imag.", "B Real", "B Imag.", "Cosine", "Sine", "A Ring", "B Ring", "Ring A + B"};
    d.SetPortParams(kSignalAudio, {kInputA, kInputB, kRingA1, kRingA2, kRingB1, kRingB2});
    d.SetPortParams(kSignalMod, {kFrequencyMod});
}

void SetUpHilbertParams(int firstParam, ModuleHost& host)
{
    using enum Hilbert::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kInputA);
    b.Selector(kInputB);
    b.Bool(kGenerator, false);
    // Through ShiftOfKnob's fourth-power curve, most of the knob's travel gives fine control near
    // 0 Hz.
    b.Double(kFrequency, 0.0, -1.0, 1.0, 0.1, 1.0, DisplayShiftHz);
    b.Double(kFrequencyDepth, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kFrequencyMod);
    b.Selector(kRingA1);
    b.Selector(kRingA2);
    b.Selector(kRingB1);
    b.Selector(kRingB2);
}
