#include "modules/filters/Ladder.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/DisplayCallbacks.h"
#include "modules/ParamBlock.h"
#include "dsp/FilterControl.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"
#include "modules/filters/FilterLayout.h"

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
    {LadderCore::kLowPass, 0},  {LadderCore::kLowPass, 0},  {LadderCore::kLowPass, 1},  {LadderCore::kLowPass, 2},
    {LadderCore::kLowPass, 3},  {LadderCore::kHighPass, 0}, {LadderCore::kHighPass, 1}, {LadderCore::kHighPass, 2},
    {LadderCore::kHighPass, 3}, {LadderCore::kBandPass, 0}, {LadderCore::kBandPass, 2}, {LadderCore::kAllPass, 0},
    {LadderCore::kAllPass, 1},  {LadderCore::kAllPass, 2},  {LadderCore::kAllPass, 3},
};

void DescribeLadderPorts(ModuleDescriptor& d, int outputs)
{
    using enum Ladder::Param;
    DescribeFilter(d, outputs, kParamCount);
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kCutoffMod1, kCutoffMod2, kResonanceMod});
}

} // namespace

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
    mCore.ClearCoefficients();
    mCachedIndex = -1;
    mCachedResonance = -1.0;
    LadderCore::ResetStates(mState);
}

void Ladder::SetMode(int mode)
{
    mMode = mode;
    if (mode >= 1 && mode <= 14)
        mCore.SetRoute(kModes[mode].response, kModes[mode].tap);
    else
        mCore.SetRoute(LadderCore::kLowPass, 0);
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
    default:
        mControls.Set(idx, value, [this](double v, int kind) { return ResolveInput(v, kind); });
        break;
    }
}

void Ladder::UpdateCoefficients()
{
    const double m = mControls.frequencyMods.Sum();
    // Key tracking is rounded only when the pitch or the tracking changed.
    if (*mPitch != mTrackedPitch || mControls.keyTracking != mTrackedKeyTracking) {
        mTrackedPitch = *mPitch;
        mTrackedKeyTracking = mControls.keyTracking;
        mTrackedOffset = KeyTrackOffset(mTrackedPitch, mReferencePitch, mControls.keyTracking);
    }
    const std::int32_t index = SaturatingInt32(mTrackedOffset + static_cast<double>(mCutoffIndex) + m);
    const double r = ModulatedUnit(mResonance, mControls.amountDepth, mControls.amountMod);
    if (index == mCachedIndex && r == mCachedResonance)
        return;
    mCachedIndex = index;
    mCachedResonance = r;

    const std::int32_t i = index < 0 ? 0 : (index > kPitchMax ? kPitchMax : index);
    const LadderTables* tables = mTables.get();
    const double w = tables ? tables->w[i] : 0.0;
    const double kmax = tables ? tables->k[i] : 0.0;

    mCore.SetCoefficients(w, kmax, r);
}

void Ladder::ProcessSample()
{
    PublishAudio(0, mAudioPending[0]); // one output: no size dispatch
    const double in = mControls.inputs.Sum();
    if (mMode == 0) {
        mAudioPending[0] = in;
        return;
    }
    UpdateCoefficients();
    mOffset = -mOffset;
    mAudioPending[0] = Filter(mState, in * mControls.drive + mOffset);
}

void StereoLadder::ResetState()
{
    Ladder::ResetState();
    LadderCore::ResetStates(mLeft);
    LadderCore::ResetStates(mRight);
}

void StereoLadder::ProcessSample()
{
    PublishAudio();
    const double left = mControls.inputs.First();
    const double right = mControls.inputs.Second();
    if (mMode == 0) {
        mAudioPending[0] = left;
        mAudioPending[1] = right;
        return;
    }
    UpdateCoefficients();
    mOffset = -mOffset;
    mAudioPending[0] = Filter(mLeft, mOffset + mControls.drive * left);
    mAudioPending[1] = Filter(mRight, mOffset + mControls.drive * right);
}

void DescribeLadder(ModuleDescriptor& d)
{
    DescribeLadderPorts(d, 1);
}

void DescribeStereoLadder(ModuleDescriptor& d)
{
    DescribeLadderPorts(d, 2);
}

void SetUpLadderParams(int firstParam, ModuleHost& host)
{
    using enum Ladder::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kMode, 1, 15, kModeTexts);
    b.Double(kCutoff, 1.0, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kResonance, 0.0, 0.0, 1.0, 0.01);
    SetUpKeyTrackedFilterParams(b);
}
