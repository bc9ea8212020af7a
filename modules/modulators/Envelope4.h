// Four exponential attack-decay envelopes A to D, each with its own gate
// input and control output (type 24, "Quad Envelope"). A held gate lets the
// level fall back toward 0 after the attack; releasing the gate ends the
// envelope at the decay rate.
#pragma once

#include "modules/faces/Envelope4Face.h"
#include "modules/modulators/GatedEnvelopes.h"

class Envelope4 : public ExpGatedEnvelopes<Envelope4, 4>, public Envelope4Face {
public:
    static_assert(kDisplayCount == kEnvelopes, "one LED per envelope");

    using ExpGatedEnvelopes::ExpGatedEnvelopes;

    void SetParam(unsigned idx, double value) override;

    // The bank's: a fall ends the envelope through 0 at the decay rate; a
    // held gate lets the level settle on 0 after the attack.
    void Fall(int i);
    double DecayTarget(int /*i*/) const { return 0.0; }
};

void DescribeEnvelope4(ModuleDescriptor& desc);
void SetUpEnvelope4Params(int firstParam, ModuleHost& host);
