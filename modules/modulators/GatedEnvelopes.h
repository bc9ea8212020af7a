// The bank of independent envelopes of the Dual Envelope, Quad Envelope and
// Dual Linear Env.: envelope i has gate input i (block index i), control
// output i named "A", "B", ... and LED i. The bank watches the gates and
// lights the LEDs; the module (Derived) says what a rise and a fall of gate i
// start (Rise(i), Fall(i)) and how a sample moves the envelopes on.
#pragma once

#include <cstdint>

#include "core/Constants.h"
#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "dsp/ExpEnvelopeFields.h"
#include "dsp/GateChange.h"

// N control outputs named "A", "B", ..., one gate input each at block index
// i, and `paramsUsed` block parameters.
void DescribeGatedEnvelopes(ModuleDescriptor& d, int envelopes, int paramsUsed);

template <class Derived, int N>
class GatedEnvelopes : public Module {
public:
    static constexpr int kEnvelopes = N;

    using Module::Module;

    void ControlTick(bool /*sounding*/) override
    {
        for (int i = 0; i < N; ++i) {
            const GateChange change = WatchGate(mGate[i], mLastGate[i]);
            if (change == GateChange::kNone)
                continue;
            if (change == GateChange::kRise) {
                static_cast<Derived*>(this)->Rise(i);
                mLedFlag[i] = true;
            } else if (change == GateChange::kFall) {
                static_cast<Derived*>(this)->Fall(i);
            }
            // Each changed gate moves the whole module on by one step at once.
            ProcessSample();
        }
    }

    // Only when the slot's panel has one LED per envelope: LED i shows whether
    // gate i rose since the last refresh (or is still high) while connected.
    void UpdateDisplay() override
    {
        SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
        if (!display || display->Count() != N)
            return;
        for (int i = 0; i < N; ++i) {
            display->SetHidden(i, !(mLedFlag[i] && mGate[i]));
            mLedFlag[i] = mLastGate[i] > 0.0;
        }
    }

protected:
    void SetGate(int i, double position) { mGate[i] = ResolveInput(position, kSignalGate); }

    // Every envelope off (stage 0) at level 0 with its gate seen low, as after
    // a sample-rate change.
    void Silence()
    {
        for (int i = 0; i < N; ++i) {
            mStage[i] = 0;
            mModPending[static_cast<std::size_t>(i)] = 0.0;
            mLastGate[i] = 0.0;
        }
    }

    const double* mGate[N] = {};
    std::int32_t mStage[N] = {};
    double mLastGate[N] = {};
    bool mLedFlag[N] = {};
};

// A bank of envelopes of ExpEnvelope's law: a rise starts the attack toward
// 10/9; when it reaches 1 the decay heads for Derived::DecayTarget(i). Fall(i)
// is the module's.
template <class Derived, int N>
class ExpGatedEnvelopes : public GatedEnvelopes<Derived, N> {
public:
    enum Stage : std::int32_t { kStageOff = ExpEnvelope::kOff, kStageAttack = ExpEnvelope::kAttack, kStageDecay = 2 };

    using GatedEnvelopes<Derived, N>::GatedEnvelopes;

    void SetSampleRate(double sampleRate) override
    {
        mRateFactor = 2.302585092994046 / sampleRate;
        this->Silence();
    }

    void ProcessSample() override
    {
        this->PublishMod();
        for (int i = 0; i < N; ++i) {
            if (this->mStage[i] != kStageOff && exp_env::Step(this->mModPending[static_cast<std::size_t>(i)],
                                                              this->mStage[i], mTarget[i], mCoefficient[i])) {
                this->mStage[i] = kStageDecay;
                mCoefficient[i] = Coefficient(mDecay[i]);
                mTarget[i] = static_cast<const Derived*>(this)->DecayTarget(i);
            }
        }
    }

    void Rise(int i)
    {
        this->mStage[i] = kStageAttack;
        mTarget[i] = ExpEnvelope::kAttackTarget;
        mCoefficient[i] = Coefficient(mAttack[i]);
    }

protected:
    double Coefficient(double x) const { return ExpEnvelope::Coefficient(x, mRateFactor); }

    // Stage knobs of envelope i (0..1), applied at once to the stage they govern.
    void SetAttackTime(int i, double x)
    {
        mAttack[i] = x;
        if (this->mStage[i] == kStageAttack)
            mCoefficient[i] = Coefficient(x);
    }
    void SetDecayTime(int i, double x)
    {
        mDecay[i] = x;
        if (this->mStage[i] == kStageDecay)
            mCoefficient[i] = Coefficient(x);
    }

    double mAttack[N] = {};
    double mDecay[N] = {};
    double mRateFactor = 2.302585092994046 / 44100.0;
    double mTarget[N] = {};
    double mCoefficient[N] = {};
};
