#include "modules/modulators/Envelope2.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"

namespace {

constexpr double kAttackTarget = 10.0 / 9.0;
constexpr double kReleaseTarget = -1.0 / 9.0;

// A level approaching its target by a fraction c of the distance. Steps too
// small to matter are skipped: a level settling on 0 would otherwise end
// stuck in denormal numbers, which cost a hundred times a normal step.
void Approach(double& level, double target, double c)
{
    const double d = (target - level) * c;
    if (d > 1e-30 || d < -1e-30)
        level += d;
}

} // namespace

double Envelope2::Coefficient(double x) const
{
    return std::pow(10.0, 2.3 - 4.5 * x) * mRateFactor;
}

void Envelope2::SetSampleRate(double sampleRate)
{
    mRateFactor = 2.302585092994046 / sampleRate;
    for (int i = 0; i < kEnvelopes; ++i) {
        mStage[i] = kStageOff;
        mModPending[i] = 0.0;
        mLastGate[i] = 0.0;
    }
}

void Envelope2::SetAttackTime(int i, double x)
{
    mAttack[i] = x;
    if (mStage[i] == kStageAttack)
        mCoefficient[i] = Coefficient(x);
}

void Envelope2::SetDecayTime(int i, double x)
{
    mDecay[i] = x;
    if (mStage[i] == kStageDecay)
        mCoefficient[i] = Coefficient(x);
}

void Envelope2::SetReleaseTime(int i, double x)
{
    mRelease[i] = x;
    if (mStage[i] == kStageRelease)
        mCoefficient[i] = Coefficient(x);
}

void Envelope2::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kGateA:
    case kGateB:
        mGate[idx - kGateA] = ResolveInput(value, kSignalGate);
        break;
    case kAttackA:
    case kAttackB:
        SetAttackTime(static_cast<int>(idx - kAttackA), value);
        break;
    case kDecayA:
    case kDecayB:
        SetDecayTime(static_cast<int>(idx - kDecayA), value);
        break;
    case kSustainA:
    case kSustainB: {
        const int i = static_cast<int>(idx - kSustainA);
        mSustain[i] = value;
        if (mStage[i] == kStageDecay)
            mTarget[i] = value;
        break;
    }
    case kReleaseA:
    case kReleaseB:
        SetReleaseTime(static_cast<int>(idx - kReleaseA), value);
        break;
    default:
        break;
    }
}

void Envelope2::ControlTick(bool /*sounding*/)
{
    for (int i = 0; i < kEnvelopes; ++i) {
        if (!mGate[i] || *mGate[i] == mLastGate[i])
            continue;
        const double g = *mGate[i];
        if (g > mLastGate[i]) {
            mStage[i] = kStageAttack;
            mTarget[i] = kAttackTarget;
            mCoefficient[i] = Coefficient(mAttack[i]);
            mLedFlag[i] = true;
        } else if (g == 0.0) {
            mStage[i] = kStageRelease;
            mTarget[i] = kReleaseTarget;
            mCoefficient[i] = Coefficient(mRelease[i]);
        }
        mLastGate[i] = g;
        // Each changed gate moves the whole module on by one step at once.
        ProcessSample();
    }
}

void Envelope2::ProcessSample()
{
    PublishMod();
    for (int i = 0; i < kEnvelopes; ++i) {
        if (mStage[i] == kStageOff)
            continue;
        double& level = mModPending[i];
        Approach(level, mTarget[i], mCoefficient[i]);
        if (mStage[i] == kStageAttack) {
            if (level >= 1.0) {
                level = 1.0;
                mStage[i] = kStageDecay;
                mCoefficient[i] = Coefficient(mDecay[i]);
                mTarget[i] = mSustain[i];
            }
        } else if (level <= 0.0) {
            level = 0.0;
            mStage[i] = kStageOff;
        }
    }
}

void Envelope2::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kEnvelopes)
        return;
    for (int i = 0; i < kEnvelopes; ++i) {
        display->SetHidden(i, !(mLedFlag[i] && mGate[i]));
        mLedFlag[i] = mLastGate[i] > 0.0;
    }
}

void DescribeEnvelope2(ModuleDescriptor& d)
{
    using enum Envelope2::Param;
    d.ResetDescription();
    d.type = 12;
    d.category = kCategoryModulators;
    d.audioClass = false;
    d.gateInputs = 2;
    d.modOutputs = 2;
    d.modOutputNames = {"A", "B"};
    d.paramsUsed = kParamCount;
    d.SetPortParams(kSignalGate, {kGateA, kGateB});
    d.BuildNames();
}

void SetUpEnvelope2Params(int firstParam, ModuleHost& host)
{
    using enum Envelope2::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kGateA);
    b.Selector(kGateB);
    for (unsigned k = kAttackA; k <= kReleaseB; ++k)
        b.Double(k, 0.0, 0.0, 1.0, 0.01);
}
