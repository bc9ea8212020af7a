// Two exponential ADSR envelopes A and B, each with its own gate input and
// control output, without modulation inputs (type 12, "Dual Envelope").
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "modules/faces/DualEnvelopeFace.h"

class Envelope2 : public Module, public DualEnvelopeFace {
public:
    static constexpr int kEnvelopes = 2;
    static_assert(kDisplayCount == kEnvelopes, "one LED per envelope");

    enum Stage : std::int32_t { kStageOff = 0, kStageAttack = 1, kStageDecay = 2, kStageRelease = 3 };

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    // Stage knobs of envelope i (0..1); applied at once when the envelope is
    // in the stage the knob governs.
    void SetAttackTime(int i, double x);
    void SetDecayTime(int i, double x);
    void SetReleaseTime(int i, double x);

private:
    double Coefficient(double x) const;

    const double* mGate[kEnvelopes] = {};
    double mAttack[kEnvelopes] = {};
    double mDecay[kEnvelopes] = {};
    double mSustain[kEnvelopes] = {};
    double mRelease[kEnvelopes] = {};
    std::int32_t mStage[kEnvelopes] = {};
    double mRateFactor = 2.302585092994046 / 44100.0;
    double mTarget[kEnvelopes] = {};
    double mCoefficient[kEnvelopes] = {};
    double mLastGate[kEnvelopes] = {};
    bool mLedFlag[kEnvelopes] = {};
};

void DescribeEnvelope2(ModuleDescriptor& desc);
void SetUpEnvelope2Params(int firstParam, ModuleHost& host);
