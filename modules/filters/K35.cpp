/*
 * Runs a mono or stereo two-pole filter. SetSampleRate picks a shared coefficient table for the
 * rate and clears the state. SetParam stores the mode, cutoff index and resonance, or hands other
 * indices to the shared controls. Each sounding ControlTick turns pitch, key tracking, modulation
 * and resonance into a table index and feedback gain k, and passes them to the core only when
 * either changed. ProcessSample filters one sample per call with a tiny offset whose sign flips
 * every sample, and the stereo type shares the core's coefficients between its two state arrays.
 */
#include "modules/filters/K35.h"

#include <algorithm>
#include <cmath>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "modules/ParamBlock.h"
#include "dsp/FilterControl.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"
#include "modules/filters/FilterLayout.h"

namespace {

const int kNoPitch = 0;

const char* const kModeTexts[3] = {"Bypass", "Lowpass", "Highpass"};

void DescribeK35Ports(ModuleDescriptor& d, int outputs)
{
    using enum K35::Param;
    DescribeFilter(d, outputs, kParamCount);
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kCutoffMod1, kCutoffMod2, kResonanceMod});
}

} // namespace

K35::K35(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host), mPitch(&kNoPitch) {}

void K35::SetSampleRate(double sampleRate)
{
    // The negated comparison also catches NaN, and a rate that is not positive and finite drops
    // the table, so ControlTick then passes 0.0 as the cutoff coefficient.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        mTable.reset();
    else if (!mTable || mTable->sampleRate != sampleRate)
        mTable = SharedTableForRate<K35Table>(sampleRate);
    // Key tracking is measured from note 48, or from 48 * 128 when there is no host.
    mReferencePitch = mHost ? mHost->NoteToPitch(48) : 48 * 128;
    mOffset = 1e-13;
    ResetState();
}

void K35::SetPitchSource(const int* pitch)
{
    // A null source falls back to a constant zero pitch, so ControlTick can always dereference
    // mPitch.
    mPitch = pitch ? pitch : &kNoPitch;
}

void K35::ResetState()
{
    mCachedIndex = -1;
    mResonance = 0.0;
    mOffset = 1e-13;
    mCore.Reset();
    mCachedK = 0.0;
    mState[0] = mState[1] = mState[2] = 0.0;
}

void K35::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kMode:
        // No reset: the next control tick computes the new mode's weights.
        mCore.SetMode(SaturatingInt32(std::floor(value)));
        // Clearing the cached index makes the next tick hand coefficients to the core even if
        // index and k are unchanged.
        mCachedIndex = -1;
        break;
    case kCutoff:
        // The default cutoff parameter 1.0 gives kPitchMax, the member's initial value.
        mCutoffIndex = SaturatingInt32(std::floor(value * kPitchMax));
        break;
    case kResonance:
        mResonance = value; // the cache is keyed by k
        break;
    default:
        // Every other index goes to the shared controls, with input ports resolved through
        // ResolveInput.
        mControls.Set(idx, value, [this](double v, int kind) { return ResolveInput(v, kind); });
        break;
    }
}

void K35::ControlTick(bool sounding)
{
    // A silent voice keeps its last coefficients.
    if (!sounding)
        return;
    const double m = mControls.frequencyMods.Sum();
    const double t = KeyTrackOffset(*mPitch, mReferencePitch, mControls.keyTracking);
    // The sum is formed in double and only then saturated to 32 bits.
    const std::int32_t index = SaturatingInt32(t + static_cast<double>(mCutoffIndex) + m);
    // The modulated resonance is scaled into k, so a result of 0.5 gives 1.7 * 0.5 + 0.01 = 0.86.
    const double k = 1.7 * ModulatedUnit(mResonance, mControls.amountDepth, mControls.amountMod) + 0.01;
    if (index == mCachedIndex && k == mCachedK)
        return;
    mCachedIndex = index;
    mCachedK = k;
    // The cache keeps the unclamped index, and only the table lookup is clamped: an index of -20
    // reads entry 0.
    const std::int32_t i = std::clamp(index, 0, kPitchMax);
    mCore.SetCoefficients(mTable ? mTable->t[i] : 0.0, k);
}

void K35::ProcessSample()
{
    PublishAudio();
    const double in = mControls.inputs.Sum();
    // Bypass passes the summed input through with no drive and no offset.
    if (mCore.GetMode() == kBypass) {
        mAudioPending[0] = in;
        return;
    }
    // Same alternating offset as the stereo type, here applied to the single state array.
    mOffset = -mOffset;
    for (double& s : mState)
        s += mOffset;
    // Drive scales the input here, and Filter multiplies the core's result by inverseDrive.
    mAudioPending[0] = Filter(mState, in * mControls.drive + mOffset);
}

void StereoK35::ResetState()
{
    // The base reset clears the cache, the core and mState before the two stereo arrays are
    // cleared.
    K35::ResetState();
    for (double* s : {mLeft, mRight})
        s[0] = s[1] = s[2] = 0.0;
}

void StereoK35::ProcessSample()
{
    PublishAudio();
    const double left = mControls.inputs.First();
    const double right = mControls.inputs.Second();
    if (mCore.GetMode() == kBypass) {
        mAudioPending[0] = left;
        mAudioPending[1] = right;
        return;
    }
    // The offset goes into the states as well: in the inputs alone the
    // low-pass's zero at half the rate cancels it, and the states of a silent
    // filter would decay into denormals.
    mOffset = -mOffset;
    for (double* s : {mLeft, mRight})
        for (int j = 0; j < 3; ++j)
            s[j] += mOffset;
    mAudioPending[0] = Filter(mLeft, mOffset + mControls.drive * left);
    mAudioPending[1] = Filter(mRight, mOffset + mControls.drive * right);
}

void DescribeK35(ModuleDescriptor& d)
{
    DescribeK35Ports(d, 1);
}

void DescribeStereoK35(ModuleDescriptor& d)
{
    DescribeK35Ports(d, 2);
}

void SetUpK35Params(int firstParam, ModuleHost& host)
{
    using enum K35::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // Three modes, defaulting to 1 (Lowpass).
    b.Enum(kMode, 1, 3, kModeTexts);
    b.Double(kCutoff, 1.0, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kResonance, 0.0, 0.0, 1.0, 0.01);
    SetUpKeyTrackedFilterParams(b);
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(K35Table);
