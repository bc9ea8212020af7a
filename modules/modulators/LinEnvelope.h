// Two ADSR envelopes A and B of straight segments with times in seconds,
// each with its own gate input and control output (type 28, "Dual Linear
// Env.").
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "modules/faces/DualEnvelopeFace.h"

class LinEnvelope : public Module, public DualEnvelopeFace {
public:
    static constexpr int kEnvelopes = 2;
    static_assert(kDisplayCount == kEnvelopes, "one LED per envelope");

    enum Stage : std::int32_t {
        kStageOff = 0,
        kStageAttack = 1,
        kStageDecay = 2,
        kStageSustain = 3,
        kStageRelease = 4
    };

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    // Segment times of envelope i in seconds; the running segment takes a
    // changed time at once.
    void SetAttackTime(int i, double t);
    void SetDecayTime(int i, double t);
    void SetReleaseTime(int i, double t);

private:
    // Level change per sample of a segment of height h lasting t seconds; the
    // whole height at once when the segment has no length.
    double Step(double h, double t) const;

    const double* mGate[kEnvelopes] = {};
    double mAttack[kEnvelopes] = {};
    double mDecay[kEnvelopes] = {};
    double mSustain[kEnvelopes] = {};
    double mRelease[kEnvelopes] = {};
    std::int32_t mStage[kEnvelopes] = {};
    double mTimeScale = 441000.0; // 10 x sample rate
    double mStep[kEnvelopes] = {};
    double mLastGate[kEnvelopes] = {};
    bool mLedFlag[kEnvelopes] = {};
};

void DescribeLinEnvelope(ModuleDescriptor& desc);
void SetUpLinEnvelopeParams(int firstParam, ModuleHost& host);
