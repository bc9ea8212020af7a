#include "modules/modulators/Envelope4.h"

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/ExpEnvelopeFields.h"
#include "dsp/GateChange.h"
#include "modules/modulators/GatedEnvelopes.h"

// exp_env::Step moves the stages by ExpEnvelope's numbering.
static_assert(Envelope4::kStageOff == std::int32_t{ExpEnvelope::kOff} &&
              Envelope4::kStageAttack == std::int32_t{ExpEnvelope::kAttack});

double Envelope4::Coefficient(double x) const
{
    return ExpEnvelope::Coefficient(x, mRateFactor);
}

void Envelope4::SetSampleRate(double sampleRate)
{
    mRateFactor = 2.302585092994046 / sampleRate;
    SilenceGatedEnvelopes(kEnvelopes, mStage, mModPending.data(), mLastGate);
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
        const GateChange change = WatchGate(mGate[i], mLastGate[i]);
        if (change == GateChange::kNone)
            continue;
        if (change == GateChange::kRise) {
            mStage[i] = kStageAttack;
            mTarget[i] = ExpEnvelope::kAttackTarget;
            mCoefficient[i] = Coefficient(mAttack[i]);
            mLedFlag[i] = true;
        } else if (change == GateChange::kFall) {
            // Released: fall through 0 at the decay rate and end.
            mStage[i] = kStageDecay;
            mTarget[i] = ExpEnvelope::kReleaseTarget;
            mCoefficient[i] = Coefficient(mDecay[i]);
        }
        // Each changed gate moves the whole module on by one step at once.
        ProcessSample();
    }
}

void Envelope4::ProcessSample()
{
    PublishMod();
    for (int i = 0; i < kEnvelopes; ++i) {
        // A held gate lets the level settle on 0 after the attack.
        if (mStage[i] != kStageOff && exp_env::Step(mModPending[i], mStage[i], mTarget[i], mCoefficient[i])) {
            mStage[i] = kStageDecay;
            mCoefficient[i] = Coefficient(mDecay[i]);
            mTarget[i] = 0.0;
        }
    }
}

void Envelope4::UpdateDisplay()
{
    ShowGateLeds(mHost, mDesc->slot, kEnvelopes, mGate, mLastGate, mLedFlag);
}

void DescribeEnvelope4(ModuleDescriptor& d)
{
    DescribeGatedEnvelopes(d, Envelope4::kEnvelopes, Envelope4::kParamCount);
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
