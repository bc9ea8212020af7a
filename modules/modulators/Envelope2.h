// Two exponential ADSR envelopes A and B, each with its own gate input and
// control output, without modulation inputs (type 12, "Dual Envelope").
#pragma once

#include "modules/faces/DualEnvelopeFace.h"
#include "modules/modulators/GatedEnvelopes.h"

class Envelope2 : public ExpGatedEnvelopes<Envelope2, 2>, public DualEnvelopeFace {
public:
    static_assert(kDisplayCount == kEnvelopes, "one LED per envelope");
    static constexpr std::int32_t kStageRelease = ExpEnvelope::kRelease;

    using ExpGatedEnvelopes::ExpGatedEnvelopes;

    void SetParam(unsigned idx, double value) override;

    // The bank's: a fall releases toward -1/9; the decay heads for the sustain.
    void Fall(int i);
    double DecayTarget(int i) const { return mSustain[i]; }

private:
    void SetReleaseTime(int i, double x);

    double mSustain[kEnvelopes] = {};
    double mRelease[kEnvelopes] = {};
};

void DescribeEnvelope2(ModuleDescriptor& desc);
void SetUpEnvelope2Params(int firstParam, ModuleHost& host);
