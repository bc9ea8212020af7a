/*
 * Gives the Dual Envelope its release stage and parameter handling on top of ExpGatedEnvelopes,
 * which watches the gates and runs the attack and decay. Each A/B parameter pair maps to envelope
 * 0 or 1 by subtracting the A index.
 */
#include "modules/modulators/Envelope2.h"

#include "modules/ParamBlock.h"

void Envelope2::SetReleaseTime(int i, double x)
{
    mRelease[i] = x;
    // A new release time retunes only an envelope that is releasing now.
    if (mStage[i] == kStageRelease)
        mCoefficient[i] = Coefficient(x);
}

void Envelope2::Fall(int i)
{
    // Releases from the current level in whatever stage it is in.
    mStage[i] = kStageRelease;
    mTarget[i] = ExpEnvelope::kReleaseTarget;
    mCoefficient[i] = Coefficient(mRelease[i]);
}

void Envelope2::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kGateA:
    case kGateB:
        SetGate(static_cast<int>(idx - kGateA), value);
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
        // A sustain change retargets only a decay in progress; otherwise the new value is used
        // when the next decay starts.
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
