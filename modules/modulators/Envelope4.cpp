#include "modules/modulators/Envelope4.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"

namespace {

constexpr double kAttackTarget = 10.0 / 9.0;
constexpr double kReleaseTarget = -1.0 / 9.0;

// A level approaching its target by a fraction c of the distance. Steps too
// small to matter are skipped: a held gate lets the level settle on 0, where
// it would otherwise end stuck in denormal numbers, which cost a hundred
// times a normal step.
void Approach(double& level, double target, double c)
{
    const double d = (target - level) * c;
    if (d > 1e-30 || d < -1e-30)
        level += d;
}

} // namespace

double Envelope4::Coefficient(double x) const
{
    return std::pow(10.0, 2.3 - 4.5 * x) * mRateFactor;
}

void Envelope4::SetSampleRate(double sampleRate)
{
    mRateFactor = 2.302585092994046 / sampleRate;
    for (int i = 0; i < kEnvelopes; ++i) {
        mStage[i] = kStageOff;
        mModPending[i] = 0.0;
        mLastGate[i] = 0.0;
    }
}

void Envelope4::SetAttackTime(int i, double x)
{
    mAttack[i] = x;
    if (mStage[i] == kStageAttack)
        mCoefficient[i] = Coefficient(x);
}

void Envelope4::SetDecayTime(int i, double x)
{
    mDecay[i] = x;
    if (mStage[i] == kStageDecay)
        mCoefficient[i] = Coefficient(x);
}

void Envelope4::SetParam(unsigned idx, double value)
{
    if (idx <= kGateD)
        mGate[idx - kGateA] = ResolveInput(value, kSignalGate);
    else if (idx <= kAttackD)
        SetAttackTime(static_cast<int>(idx - kAttackA), value);
    else if (idx <= kDecayD)
        SetDecayTime(static_cast<int>(idx - kDecayA), value);
}

void Envelope4::ControlTick(bool /*sounding*/)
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
            // Released: fall through 0 at the decay rate and end.
            mStage[i] = kStageDecay;
            mTarget[i] = kReleaseTarget;
            mCoefficient[i] = Coefficient(mDecay[i]);
        }
        mLastGate[i] = g;
        // Each changed gate moves the whole module on by one step at once.
        ProcessSample();
    }
}

void Envelope4::ProcessSample()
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
                mTarget[i] = 0.0;
            }
        } else if (level <= 0.0) {
            level = 0.0;
            mStage[i] = kStageOff;
        }
    }
}

void Envelope4::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kEnvelopes)
        return;
    for (int i = 0; i < kEnvelopes; ++i) {
        display->SetHidden(i, !(mLedFlag[i] && mGate[i]));
        mLedFlag[i] = mLastGate[i] > 0.0;
    }
}

void DescribeEnvelope4(ModuleDescriptor& d)
{
    using enum Envelope4::Param;
    d.ResetDescription();
    d.type = 24;
    d.category = kCategoryModulators;
    d.audioClass = false;
    d.gateInputs = 4;
    d.modOutputs = 4;
    d.modOutputNames = {"A", "B", "C", "D"};
    d.paramsUsed = kParamCount;
    d.SetPortParams(kSignalGate, {kGateA, kGateB, kGateC, kGateD});
    d.BuildNames();
}

void SetUpEnvelope4Params(int firstParam, ModuleHost& host)
{
    using enum Envelope4::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    for (unsigned k = kGateA; k <= kGateD; ++k)
        b.Selector(k);
    for (unsigned k = kAttackA; k <= kDecayD; ++k)
        b.Double(k, 0.0, 0.0, 1.0, 0.01);
}
