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

// Trapezoidal one-pole section with gain G: returns the low-pass output and
// advances the state.
inline double OnePole(double& s, double x, double G)
{
    const double v = (x - s) * G;
    const double lp = s + v;
    s = lp + v;
    return lp;
}

} // namespace

K35Table::K35Table(double rate) : sampleRate(rate)
{
    for (int i = 0; i <= kPitchMax; ++i)
        t[i] = std::tan(std::min(PitchToFrequency(i) * 3.141592653589793 / rate, kMaxArgument));
}

K35::K35(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host), mPitch(&kNoPitch) {}

void K35::SetSampleRate(double sampleRate)
{
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        mTable.reset();
    else if (!mTable || mTable->sampleRate != sampleRate)
        mTable = SharedTableForRate<K35Table>(sampleRate);
    mReferencePitch = mHost ? mHost->NoteToPitch(48) : 48 * 128;
    mOffset = 1e-13;
    ResetState();
}

void K35::SetPitchSource(const int* pitch)
{
    mPitch = pitch ? pitch : &kNoPitch;
}

void K35::ResetState()
{
    mCachedIndex = -1;
    mResonance = 0.0;
    mOffset = 1e-13;
    mK = 0.01;
    mB2 = mB3 = 1.0;
    mG = 1.0;
    mA0 = 0.0;
    mCachedK = 0.0;
    mState[0] = mState[1] = mState[2] = 0.0;
}

void K35::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kMode:
        // No reset: the next control tick computes the new mode's weights.
        mMode = SaturatingInt32(std::floor(value));
        mCachedIndex = -1;
        break;
    case kCutoff:
        mCutoffIndex = SaturatingInt32(std::floor(value * kPitchMax));
        break;
    case kResonance:
        mResonance = value; // the cache is keyed by k
        break;
    default:
        mControls.Set(idx, value, [this](double v, int kind) { return ResolveInput(v, kind); });
        break;
    }
}

void K35::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    const double m = mControls.frequencyMods.Sum();
    const double t = KeyTrackOffset(*mPitch, mReferencePitch, mControls.keyTracking);
    const std::int32_t index = SaturatingInt32(t + static_cast<double>(mCutoffIndex) + m);
    mK = 1.7 * ModulatedUnit(mResonance, mControls.amountDepth, mControls.amountMod) + 0.01;
    if (index == mCachedIndex && mK == mCachedK)
        return;
    mCachedIndex = index;
    mCachedK = mK;

    const std::int32_t i = std::clamp(index, 0, kPitchMax);
    const double g = mTable ? mTable->t[i] : 0.0;
    const double h = 1.0 / (g + 1.0);
    const double k = mK;
    mG = g * h;
    mA0 = 1.0 / (k * mG * mG + 1.0 - k * mG);
    if (mMode == kLowPass) {
        mB2 = (k - k * mG) * h;
        mB3 = -h;
    } else if (mMode == kHighPass) {
        mB2 = h;
        mB3 = -mG * h;
    }
}

double K35::Filter(double* s, double u)
{
    const double G = mG;
    double heard;
    if (mMode == kLowPass || mMode == kHighPass) {
        // The feedback from the states before this sample's update: positive
        // values are scaled up, then the whole is clipped.
        double f = mB2 * s[1] + mB3 * s[2];
        if (f > 0.0)
            f *= 1.17;
        f = std::clamp(f, -4.0, 4.0);
        if (mMode == kLowPass) {
            const double lp1 = OnePole(s[0], u, G);
            const double y = (lp1 + f) * mA0;
            const double lp2 = OnePole(s[1], y, G);
            OnePole(s[2], mK * lp2, G);
            heard = lp2;
        } else {
            const double hp1 = u - OnePole(s[0], u, G);
            const double y = (hp1 + f) * mA0;
            const double x3 = mK * y;
            const double hp3 = x3 - OnePole(s[2], x3, G);
            OnePole(s[1], hp3, G);
            heard = y;
        }
        // A state made non-finite by a non-finite input is cleared, so the
        // filter recovers at the next sample.
        if (!std::isfinite(s[0] + s[1] + s[2]))
            s[0] = s[1] = s[2] = 0.0;
    } else {
        heard = u;
    }
    return heard * mControls.inverseDrive;
}

void K35::ProcessSample()
{
    PublishAudio();
    const double in = mControls.inputs.Sum();
    if (mMode == kBypass) {
        mAudioPending[0] = in;
        return;
    }
    mOffset = -mOffset;
    for (double& s : mState)
        s += mOffset;
    mAudioPending[0] = Filter(mState, in * mControls.drive + mOffset);
}

void StereoK35::ResetState()
{
    K35::ResetState();
    for (double* s : {mLeft, mRight})
        s[0] = s[1] = s[2] = 0.0;
}

void StereoK35::ProcessSample()
{
    PublishAudio();
    const double left = mControls.inputs.First();
    const double right = mControls.inputs.Second();
    if (mMode == kBypass) {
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
    b.Enum(kMode, 1, 3, kModeTexts);
    b.Double(kCutoff, 1.0, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kResonance, 0.0, 0.0, 1.0, 0.01);
    SetUpKeyTrackedFilterParams(b);
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(K35Table);
