// Two ADSR envelopes A and B of straight segments with times in seconds,
// each with its own gate input and control output (type 28, "Dual Linear
// Env.").
#pragma once

#include "modules/faces/DualEnvelopeFace.h"
#include "modules/modulators/GatedEnvelopes.h"

class LinEnvelope : public GatedEnvelopes<LinEnvelope, 2>, public DualEnvelopeFace {
public:
    static_assert(kDisplayCount == kEnvelopes, "one LED per envelope");

    enum Stage : std::int32_t {
        kStageOff = 0,
        kStageAttack = 1,
        kStageDecay = 2,
        kStageSustain = 3,
        kStageRelease = 4
    };

    using GatedEnvelopes::GatedEnvelopes;

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

    // The bank's: a rise starts the attack at the slope of a full 0-to-1
    // ramp, from wherever the level is; a fall ramps to 0 in the release time.
    void Rise(int i);
    void Fall(int i);

private:
    // Segment times of envelope i in seconds; the running segment takes a
    // changed time at once.
    void SetAttackTime(int i, double t);
    void SetDecayTime(int i, double t);
    void SetReleaseTime(int i, double t);

    // Level change per sample of a segment of height h lasting t seconds; the
    // whole height at once when the segment has no length.
    double Step(double h, double t) const;

    double mAttack[kEnvelopes] = {};
    double mDecay[kEnvelopes] = {};
    double mSustain[kEnvelopes] = {};
    double mRelease[kEnvelopes] = {};
    double mTimeScale = 441000.0; // 10 x sample rate
    double mStep[kEnvelopes] = {};
};

void DescribeLinEnvelope(ModuleDescriptor& desc);
void SetUpLinEnvelopeParams(int firstParam, ModuleHost& host);
