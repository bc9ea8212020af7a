// Four exponential attack-decay envelopes A to D, each with its own gate
// input and control output (type 24, "Quad Envelope"). A held gate lets the
// level fall back toward 0 after the attack; releasing the gate ends the
// envelope at the decay rate.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "modules/faces/Envelope4Face.h"

class Envelope4 : public Module, public Envelope4Face {
public:
    static constexpr int kEnvelopes = 4;
    static_assert(kDisplayCount == kEnvelopes, "one LED per envelope");

    enum Stage : std::int32_t { kStageOff = 0, kStageAttack = 1, kStageDecay = 2 };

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

private:
    double Coefficient(double x) const;

    const double* mGate[kEnvelopes] = {};
    double mAttack[kEnvelopes] = {};
    double mDecay[kEnvelopes] = {};
    std::int32_t mStage[kEnvelopes] = {};
    double mRateFactor = 2.302585092994046 / 44100.0;
    double mTarget[kEnvelopes] = {};
    double mCoefficient[kEnvelopes] = {};
    double mLastGate[kEnvelopes] = {};
    bool mLedFlag[kEnvelopes] = {};
};

void DescribeEnvelope4(ModuleDescriptor& desc);
void SetUpEnvelope4Params(int firstParam, ModuleHost& host);
