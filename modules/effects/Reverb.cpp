/*
 * Runs a stereo reverb one sample at a time: each input is scaled, bounded, optionally pre-delayed
 * and passed through three all-pass diffusers, then feeds four damped combs per channel whose
 * readings are summed. SetParam turns milliseconds into samples with the rate that SetSampleRate
 * stored, so delays set before the rate is known come out as 0. ProcessSample publishes the
 * previous call's result before computing the next one. DescribeReverb and SetUpReverbParams give
 * the host the two outputs and the parameter ranges.
 */
#include "modules/effects/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"

namespace {

// A Q of 1/√2 gives each damping low-pass a Butterworth response: flat below its corner, with no
// peak.
constexpr double kButterworthQ = 0.7071067811865476;
constexpr double kMaxPreDelayMs = 200.0;
constexpr double kUndampedHz = 5000.0;

// The reverb's buffers would hold a non-finite input for seconds: it enters
// the wet path as 0. A finite input is bounded far above any signal so that
// the diffusers and lines cannot overflow into an infinity either.
constexpr double kMaxWetInput = 1e100;

inline double WetInput(double x)
{
    return std::isfinite(x) ? std::clamp(x, -kMaxWetInput, kMaxWetInput) : 0.0;
}

} // namespace

void Reverb::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    // Sized for the longest pre-delay the parameter allows, 200 ms, which is 9600 samples at 48
    // kHz.
    for (DelayBuffer& p : mPreDelay)
        p.SetSize(sampleRate * kMaxPreDelayMs / 1000.0);
    // Each element holds twice its nominal length, the largest size's.
    for (int k = 0; k < kDiffusers; ++k)
        for (int c = 0; c < 2; ++c)
            mDiffusers[2 * k + c].SetSize(sampleRate * 2.0 * kDiffuserMs[k][c] / 1000.0);
    for (int k = 0; k < kLines; ++k)
        for (int c = 0; c < 2; ++c)
            mLines[2 * k + c].SetSize(sampleRate * 2.0 * kLineMs[k][c] / 1000.0);
    for (LowPass& f : mDamping)
        f.SetParams(kUndampedHz, kButterworthQ, sampleRate);
}

void Reverb::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevelL:
    case kInputL:
    case kLevelR:
    case kInputR:
        mInputs.Set(idx - kLevelL, value, [this](double v) { return ResolveInput(v, kSignalAudio); });
        break;
    case kPreDelay:
        mPreDelayOn = value > 0.0;
        for (DelayBuffer& p : mPreDelay)
            p.SetDelay(SaturatingInt32(value * mSampleRate / 1000.0));
        break;
    case kSize: {
        // Size 0 halves the nominal lengths, 1 doubles them, and 0.5 keeps the combs at nominal
        // length. The squared term keeps the diffusers shorter in between: at 0.5 they run at
        // 2^-0.5 ≈ 0.707 of nominal, so at 48 kHz the 98 ms diffuser gets 3326 samples while the
        // 37 ms comb gets 1776.
        const double allPassFactor = std::exp2(2.0 * value * value - 1.0);
        const double lineFactor = std::exp2(2.0 * value - 1.0);
        for (int k = 0; k < kDiffusers; ++k)
            for (int c = 0; c < 2; ++c)
                mDiffusers[2 * k + c].SetDelay(
                    SaturatingInt32(allPassFactor * mSampleRate / 1000.0 * kDiffuserMs[k][c]));
        for (int k = 0; k < kLines; ++k)
            for (int c = 0; c < 2; ++c)
                mLines[2 * k + c].SetDelay(SaturatingInt32(lineFactor * mSampleRate / 1000.0 * kLineMs[k][c]));
        break;
    }
    case kDamping: {
        // Damping 0 leaves the combs' low-passes at 5000 Hz and 1 lowers them to 100 Hz; 0.5 gives
        // about 1535 Hz.
        const double hz = (1.0 - 0.98 * std::sqrt(value)) * kUndampedHz;
        for (LowPass& f : mDamping)
            f.SetParams(hz, kButterworthQ, mSampleRate);
        break;
    }
    case kDecay:
        // Decay raises the diffuser gain from 0.5 to 0.95 and each comb's loop gain by up to 0.2.
        // The longer combs get lower gains, down to 0.67 to 0.87 for the fourth, so every gain
        // stays below 1.
        mDiffusion = 0.45 * value + 0.5;
        mLineGains[0] = 0.2 * value + 0.76;
        mLineGains[1] = 0.2 * value + 0.73;
        mLineGains[2] = 0.2 * value + 0.70;
        mLineGains[3] = 0.2 * value + 0.67;
        break;
    case kWidth:
        // Width 1 keeps the two banks apart; width 0 gives both outputs the same wet sum.
        mCrossFeed = 1.0 - value;
        break;
    case kMix:
        mWetGain = value;
        mDryGain = 1.0 - value;
        break;
    case kMode:
        mStereo = value >= 0.5;
        break;
    default:
        break;
    }
}

double Reverb::Diffuse(DelayBuffer& d, double v) const
{
    const double e = d.Read();
    // The Schroeder all-pass form with gain mDiffusion: the stored value carries the feedback term
    // and the output adds the feed-forward term.
    const double w = v - mDiffusion * e;
    d.Write(w);
    return mDiffusion * w + e;
}

double Reverb::RunLines(int c, double v)
{
    double sum = 0.0;
    for (int k = 0; k < kLines; ++k) {
        DelayBuffer& line = mLines[2 * k + c];
        const double t = line.Read();
        // Each comb's reading is scaled by its gain and low-passed before it returns with the new
        // input, so high frequencies die away faster than low ones.
        line.Write(mDamping[2 * k + c].Process(t * mLineGains[k]) + v);
        sum += t;
    }
    return sum;
}

void Reverb::StepChannel(int c)
{
    // The pre-delay moves whether or not it is on.
    mPreDelay[c].Step();
    for (int k = 0; k < kDiffusers; ++k)
        mDiffusers[2 * k + c].Step();
    for (int k = 0; k < kLines; ++k)
        mLines[2 * k + c].Step();
}

void Reverb::ProcessSample()
{
    // The values computed on the previous call go out first, so the output lags the input by one
    // sample.
    PublishAudio();
    if (!mInputs.AnyConnected()) {
        // The tail waits, unmoved, for an input.
        mAudioPending[0] = mAudioPending[1] = 0.0;
        return;
    }
    double x[2];
    double sum[2];
    if (!mStereo) {
        x[0] = x[1] = mInputs.Sum();
        double v = WetInput(x[0]);
        if (mPreDelayOn) {
            mPreDelay[0].Write(v); // written first: exactly the set delay
            v = mPreDelay[0].Read();
        }
        for (int k = 0; k < kDiffusers; ++k)
            v = Diffuse(mDiffusers[2 * k], v);
        sum[0] = RunLines(0, v);
        sum[1] = RunLines(1, v);
        // One diffuser chain: the right pre-delay and diffusers stand still.
        StepChannel(0);
        for (int k = 0; k < kLines; ++k)
            mLines[2 * k + 1].Step();
    } else {
        x[0] = mInputs.First();
        x[1] = mInputs.Second();
        for (int c = 0; c < 2; ++c) {
            double v = WetInput(x[c]);
            if (mPreDelayOn) {
                mPreDelay[c].Write(v);
                v = mPreDelay[c].Read();
            }
            for (int k = 0; k < kDiffusers; ++k)
                v = Diffuse(mDiffusers[2 * k + c], v);
            sum[c] = RunLines(c, v);
            StepChannel(c);
        }
    }
    // Each output is its own bank's sum plus the other bank's scaled by the cross-feed, mixed with
    // that channel's dry input, which is not bounded.
    mAudioPending[0] = (sum[1] * mCrossFeed + sum[0]) * mWetGain + x[0] * mDryGain;
    mAudioPending[1] = (sum[0] * mCrossFeed + sum[1]) * mWetGain + x[1] * mDryGain;
}

void DescribeReverb(ModuleDescriptor& d)
{
    using enum Reverb::Param;
    d.audioOutputs = 2;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    d.paramsUsed = kParamCount;
    d.extraParamsUsed = 0;
    d.SetPortParams(kSignalAudio, {kInputL, kInputR});
}

void SetUpReverbParams(int firstParam, ModuleHost& host)
{
    using enum Reverb::Param;
    static const char* const kModes[] = {"Mono", "Stereo"};
    ParamBlock b(host, firstParam);
    b.Clear();
    // The input levels go up to 2, double gain, and the mix starts at 10% wet.
    b.Double(kLevelL, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputL);
    b.Double(kLevelR, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputR);
    b.Double(kPreDelay, 0.0, 0.0, kMaxPreDelayMs, 1.0);
    b.Double(kSize, 0.5, 0.0, 1.0, 0.01);
    b.Double(kDamping, 0.5, 0.0, 1.0, 0.01);
    b.Double(kDecay, 0.5, 0.0, 1.0, 0.01);
    b.Double(kWidth, 0.5, 0.0, 1.0, 0.01);
    b.Double(kMix, 0.1, 0.0, 1.0, 0.01, 1.0, DisplayDryWet);
    b.Enum(kMode, 0, 2, kModes);
}
