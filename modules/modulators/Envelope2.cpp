#include "modules/modulators/Envelope2.h"

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/ExpEnvelopeFields.h"
#include "dsp/GateChange.h"
#include "modules/modulators/GatedEnvelopes.h"

// exp_env::Step moves the stages by ExpEnvelope's numbering.
static_assert(Envelope2::kStageOff == std::int32_t{ExpEnvelope::kOff} &&
              Envelope2::kStageAttack == std::int32_t{ExpEnvelope::kAttack});

double Envelope2::Coefficient(double x) const
{
    return ExpEnvelope::Coefficient(x, mRateFactor);
}

void Envelope2::SetSampleRate(double sampleRate)
{
    mRateFactor = 2.302585092994046 / sampleRate;
    SilenceGatedEnvelopes(kEnvelopes, mStage, mModPending.data(), mLastGate);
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
        const GateChange change = WatchGate(mGate[i], mLastGate[i]);
        if (change == GateChange::kNone)
            continue;
        if (change == GateChange::kRise) {
            mStage[i] = kStageAttack;
            mTarget[i] = ExpEnvelope::kAttackTarget;
            mCoefficient[i] = Coefficient(mAttack[i]);
            mLedFlag[i] = true;
        } else if (change == GateChange::kFall) {
            mStage[i] = kStageRelease;
            mTarget[i] = ExpEnvelope::kReleaseTarget;
            mCoefficient[i] = Coefficient(mRelease[i]);
        }
        // Each changed gate moves the whole module on by one step at once.
        ProcessSample();
    }
}

void Envelope2::ProcessSample()
{
    PublishMod();
    for (int i = 0; i < kEnvelopes; ++i) {
        if (mStage[i] != kStageOff && exp_env::Step(mModPending[i], mStage[i], mTarget[i], mCoefficient[i])) {
            mStage[i] = kStageDecay;
            mCoefficient[i] = Coefficient(mDecay[i]);
            mTarget[i] = mSustain[i];
        }
    }
}

void Envelope2::UpdateDisplay()
{
    ShowGateLeds(mHost, mDesc->slot, kEnvelopes, mGate, mLastGate, mLedFlag);
}

void DescribeEnvelope2(ModuleDescriptor& d)
{
    DescribeGatedEnvelopes(d, Envelope2::kEnvelopes, Envelope2::kParamCount);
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
