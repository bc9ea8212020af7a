/*
 * Gives the Quad Envelope its fall rule and parameter mapping on top of ExpGatedEnvelopes.
 */
#include "modules/modulators/Envelope4.h"

#include "modules/ParamBlock.h"

void Envelope4::Fall(int i)
{
    // Reuses the decay stage, so the decay knob also sets the release rate.
    mStage[i] = kStageDecay;
    mTarget[i] = ExpEnvelope::kReleaseTarget;
    mCoefficient[i] = Coefficient(mDecay[i]);
}

void Envelope4::SetParam(unsigned idx, double value)
{
    // Chained ranges rely on gates, attacks and decays following one another; indices past kDecayD
    // are ignored.
    if (idx <= kGateD)
        SetGate(static_cast<int>(idx - kGateA), value);
    else if (idx <= kAttackD)
        SetAttackTime(static_cast<int>(idx - kAttackA), value);
    else if (idx <= kDecayD)
        SetDecayTime(static_cast<int>(idx - kDecayA), value);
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
