#include "modules/filters/Ladder.h"

#include <cmath>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/DisplayCallbacks.h"
#include "modules/ParamBlock.h"
#include "modules/dsp/SaturatingCast.h"
#include "modules/dsp/SharedRateTables.h"

namespace {

const int kNoPitch = 0;

const char* const kModeTexts[15] = {"Bypass", "LP 24", "LP 18", "LP 12", "LP 6",  "HP 24", "HP 18", "HP 12",
                                    "HP 6",   "BP 12", "BP 6",  "AP 24", "AP 18", "AP 12", "AP 6"};

// Response and heard stage output of each mode 1..14 (mode 0 bypasses).
struct ModeRoute {
    std::int32_t response;
    std::int32_t tap;
};
const ModeRoute kModes[15] = {
    {Ladder::kLowPass, 0},  {Ladder::kLowPass, 0},  {Ladder::kLowPass, 1},  {Ladder::kLowPass, 2},
    {Ladder::kLowPass, 3},  {Ladder::kHighPass, 0}, {Ladder::kHighPass, 1}, {Ladder::kHighPass, 2},
    {Ladder::kHighPass, 3}, {Ladder::kBandPass, 0}, {Ladder::kBandPass, 2}, {Ladder::kAllPass, 0},
    {Ladder::kAllPass, 1},  {Ladder::kAllPass, 2},  {Ladder::kAllPass, 3},
};

void DescribeLadderPorts(ModuleDescriptor& d, int type)
{
    using enum Ladder::Param;
    d.ResetDescription();
    d.type = type;
    d.category = kCategoryFilters;
    d.audioClass = true;
    d.audioInputs = 2;
    d.modInputs = 3;
    d.paramsUsed = kParamCount;
    d.extraParamsUsed = 0;
}

} // namespace

LadderTables::LadderTables(double rate) : sampleRate(rate)
{
    const double kmaxSlope = (4.1 - 4.005) / 1500.0;
    for (int i = 0; i <= kPitchMax; ++i) {
        const double f = PitchToFrequency(i);
        w[i] = f * 6.283185307179586 / rate;
        if (f < 500.0)
            k[i] = 4.1;
        else if (f > 2000.0)
            k[i] = 4.005;
        else
            k[i] = 4.1 - (f - 500.0) * kmaxSlope;
    }
}

Ladder::Ladder(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
    : Module(desc, voice, host), mPitch(&kNoPitch)
{
}

void Ladder::SetSampleRate(double sampleRate)
{
    if (!mTables || mTables->sampleRate != sampleRate)
        mTables = SharedTableForRate<LadderTables>(sampleRate);
    mReferencePitch = mHost ? mHost->NoteToPitch(48) : 48 * 128;
    mOffset = 1e-13;
    ResetState();
}

void Ladder::SetPitchSource(const int* pitch)
{
    mPitch = pitch ? pitch : &kNoPitch;
}

void Ladder::ResetState()
{
    mC0 = mC1 = mC2 = mC3 = 0.0;
    mCachedIndex = -1;
    mCachedResonance = -1.0;
    mState[0] = 0.0;
    mState[1] = kResetKick;
    mState[2] = 0.0;
    mState[3] = -kResetKick;
}

void Ladder::SetMode(int mode)
{
    mMode = mode;
    if (mode >= 1 && mode <= 14) {
        mResponse = kModes[mode].response;
        mTap = kModes[mode].tap;
    } else {
        mResponse = kLowPass;
        mTap = 0;
    }
    ResetState();
}

void Ladder::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kMode:
        SetMode(SaturatingInt32(value));
        break;
    case kCutoff:
        mCutoffIndex = SaturatingInt32(std::floor(value * kPitchMax));
        break;
    case kResonance:
        mResonance = value;
        mCachedIndex = -1;
        break;
    case kLevel1:
        mLevel1 = value;
        break;
    case kInput1:
        mInput1 = ResolveInput(value, kSignalAudio);
        break;
    case kLevel2:
        mLevel2 = value;
        break;
    case kInput2:
        mInput2 = ResolveInput(value, kSignalAudio);
        break;
    case kCutoffDepth1:
        mDepth1 = value;
        break;
    case kCutoffMod1:
        mCutoffMod1 = ResolveInput(value, kSignalMod);
        break;
    case kCutoffDepth2:
        mDepth2 = value;
        break;
    case kCutoffMod2:
        mCutoffMod2 = ResolveInput(value, kSignalMod);
        break;
    case kDrive:
        mDrive = value;
        mInverseDrive = 1.0 / value;
        break;
    case kKeyTracking:
        mKeyTracking = value;
        break;
    case kResonanceDepth:
        mResonanceDepth = value;
        break;
    case kResonanceMod:
        mResonanceMod = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

double Ladder::SoftClip(double x)
{
    const double u = 0.2 * x;
    if (u < -3.0)
        return -5.0;
    if (u > 3.0)
        return 5.0;
    const double u2 = u * u;
    return 5.0 * u * (u2 + 27.0) / (9.0 * u2 + 27.0);
}

void Ladder::UpdateCoefficients()
{
    const double m = mDepth1 * Read(mCutoffMod1) + mDepth2 * Read(mCutoffMod2);
    // Key tracking is rounded only when the pitch or the tracking changed.
    if (*mPitch != mTrackedPitch || mKeyTracking != mTrackedKeyTracking) {
        mTrackedPitch = *mPitch;
        mTrackedKeyTracking = mKeyTracking;
        const std::int64_t dp = static_cast<std::int64_t>(mTrackedPitch) - mReferencePitch;
        mTrackedOffset = std::round(static_cast<double>(dp) * mKeyTracking);
    }
    const double t = mTrackedOffset;
    const std::int32_t index = SaturatingInt32(t + static_cast<double>(mCutoffIndex) + m);

    double r = mResonance;
    if (mResonanceMod) {
        r = mResonance + mResonanceDepth * *mResonanceMod;
        r = r > 1.0 ? 1.0 : (r > 0.0 ? r : 0.0); // a NaN modulation counts as 0
    }
    if (index == mCachedIndex && r == mCachedResonance)
        return;
    mCachedIndex = index;
    mCachedResonance = r;

    const std::int32_t i = index < 0 ? 0 : (index > kPitchMax ? kPitchMax : index);
    const LadderTables* tables = mTables.get();
    const double w = tables ? tables->w[i] : 0.0;
    const double kmax = tables ? tables->k[i] : 0.0;

    const double h = 1.0 / (w + 2.0);
    const double d = 2.0 * std::fabs(r - 0.5);
    mK = kmax * r;
    mC6 = 2.0 - d * d;
    mC2 = (w - 2.0) * h;
    switch (mResponse) {
    case kLowPass:
    default:
        mC0 = w * h;
        mC3 = mC0 * mC0 * mC0 * mC0;
        mC5 = 1.0 / (1.0 + mK * mC3);
        break;
    case kHighPass:
        mC0 = 2.0 * h;
        mC3 = mC0 * mC0 * mC0 * mC0;
        mC5 = 1.0 / (1.0 + mK * mC3);
        break;
    case kBandPass:
        mC0 = w * h;
        mC1 = 2.0 * h;
        mC3 = (mC1 * mC0) * (mC1 * mC0);
        mC5 = 1.0 / (1.0 - mK * mC3);
        break;
    case kAllPass:
        mK = r;
        mC6 = 1.0;
        mC3 = mC2 * mC2 * mC2 * mC2;
        mC5 = 1.0 / (1.0 + r * mC3);
        break;
    }
    mC0Squared = mC0 * mC0;
    mC0Cubed = mC0Squared * mC0;
}

double Ladder::Filter(double* s, double u)
{
    for (int j = 0; j < 4; ++j)
        s[j] += mOffset;
    const double c0 = mC0, c1 = mC1, c2 = mC2;
    double y, y1, y2, y3;
    switch (mResponse) {
    case kLowPass:
    case kHighPass:
    default: {
        // The four stages share G = c0, so every stage output is a power of
        // c0 times v plus a sum of the states: computed side by side rather
        // than one after the other.
        const double p2 = mC0Squared, p3 = mC0Cubed;
        const double S = (p3 * s[0] + p2 * s[1]) + (c0 * s[2] + s[3]);
        const double P2 = c0 * s[0] + s[1];
        const double P3 = (p2 * s[0] + c0 * s[1]) + s[2];
        y = (S + mC3 * u) * mC5;
        const double v = u - mK * SoftClip(y);
        y1 = c0 * v + s[0];
        y2 = p2 * v + P2;
        y3 = p3 * v + P3;
        const double y4 = mC3 * v + S;
        if (mResponse == kHighPass) {
            s[0] = -c0 * v - c2 * y1;
            s[1] = -c0 * y1 - c2 * y2;
            s[2] = -c0 * y2 - c2 * y3;
            s[3] = -c0 * y3 - c2 * y4;
        } else {
            s[0] = c0 * v - c2 * y1;
            s[1] = c0 * y1 - c2 * y2;
            s[2] = c0 * y2 - c2 * y3;
            s[3] = c0 * y3 - c2 * y4;
        }
        break;
    }
    case kBandPass: {
        const double S = ((c1 * s[0] + s[1]) * c0 + s[2]) * c1 + s[3];
        y = (S + mC3 * u) * mC5;
        const double v = u + mK * SoftClip(y);
        y1 = c0 * v + s[0];
        s[0] = c0 * v - c2 * y1;
        y2 = c1 * y1 + s[1];
        s[1] = -c1 * y1 - c2 * y2;
        y3 = c0 * y2 + s[2];
        s[2] = c0 * y2 - c2 * y3;
        const double y4 = c1 * y3 + s[3];
        s[3] = -c1 * y3 - c2 * y4;
        break;
    }
    case kAllPass: {
        const double S = ((c2 * s[0] + s[1]) * c2 + s[2]) * c2 + s[3];
        y = (S + mC3 * u) * mC5;
        const double v = u - mK * SoftClip(y);
        y1 = c2 * v + s[0];
        s[0] = v - c2 * y1;
        y2 = c2 * y1 + s[1];
        s[1] = y1 - c2 * y2;
        y3 = c2 * y2 + s[2];
        s[2] = y2 - c2 * y3;
        const double y4 = c2 * y3 + s[3];
        s[3] = y3 - c2 * y4;
        break;
    }
    }
    // A state made non-finite by a non-finite input or an overflow is
    // cleared, so the filter recovers at the next sample.
    if (!std::isfinite(s[0] + s[1] + s[2] + s[3]))
        s[0] = s[1] = s[2] = s[3] = 0.0;
    double heard;
    switch (mTap) {
    case 1:
        heard = y3;
        break;
    case 2:
        heard = y2;
        break;
    case 3:
        heard = y1;
        break;
    default:
        heard = y;
        break;
    }
    return heard * mInverseDrive * mC6;
}

void Ladder::ProcessSample()
{
    PublishAudio();
    const double in = mLevel1 * Read(mInput1) + mLevel2 * Read(mInput2);
    if (mMode == 0) {
        mAudioPending[0] = in;
        return;
    }
    UpdateCoefficients();
    mOffset = -mOffset;
    mAudioPending[0] = Filter(mState, in * mDrive + mOffset);
}

void StereoLadder::ResetState()
{
    Ladder::ResetState();
    for (double* s : {mLeft, mRight}) {
        s[0] = 0.0;
        s[1] = kResetKick;
        s[2] = 0.0;
        s[3] = -kResetKick;
    }
}

void StereoLadder::ProcessSample()
{
    PublishAudio();
    const double left = mLevel1 * Read(mInput1);
    const double right = mLevel2 * Read(mInput2);
    if (mMode == 0) {
        mAudioPending[0] = left;
        mAudioPending[1] = right;
        return;
    }
    UpdateCoefficients();
    mOffset = -mOffset;
    mAudioPending[0] = Filter(mLeft, mOffset + mDrive * left);
    mAudioPending[1] = Filter(mRight, mOffset + mDrive * right);
}

void DescribeLadder(ModuleDescriptor& d)
{
    using enum Ladder::Param;
    DescribeLadderPorts(d, 3);
    d.audioOutputs = 1;
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kCutoffMod1, kCutoffMod2, kResonanceMod});
    d.BuildNames();
}

void DescribeStereoLadder(ModuleDescriptor& d)
{
    using enum Ladder::Param;
    DescribeLadderPorts(d, 40);
    d.audioOutputs = 2;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kCutoffMod1, kCutoffMod2, kResonanceMod});
    d.BuildNames();
}

void SetUpLadderParams(int firstParam, ModuleHost& host)
{
    using enum Ladder::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kMode, 1, 15, kModeTexts);
    b.Double(kCutoff, 1.0, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kResonance, 0.0, 0.0, 1.0, 0.01);
    b.Double(kLevel1, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput1);
    b.Double(kLevel2, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput2);
    b.Double(kCutoffDepth1, 0.0, -12289.0, 12289.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kCutoffMod1);
    b.Double(kCutoffDepth2, 0.0, -12289.0, 12289.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kCutoffMod2);
    b.Double(kDrive, 1.0, 1.0, 16.0, 0.01, 1.0, DisplayDecibels);
    b.Double(kKeyTracking, 0.0, -1.0, 1.0, 0.01);
    b.Double(kResonanceDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kResonanceMod);
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(LadderTables);
