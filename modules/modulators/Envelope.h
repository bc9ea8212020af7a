// Exponential ADSR envelope with modulated stage times and sustain level,
// started and released by two gate inputs (type 37).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Module.h"
#include "dsp/ExpEnvelope.h"
#include "modules/faces/EnvelopeFace.h"

class Envelope : public Module, public EnvelopeFace {
public:
    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    bool BindRun(RunBinder& binder) override;
    void ProcessRun(int n) override;
    void ProcessRunPair(Module& other, int n) override;
    void ProcessRunQuad(Module& b, Module& c, Module& d, int n) override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;
    bool IdleTicksCanWait() const override;

private:
    // One-pole coefficient of a stage knob value x: a full stage takes about
    // 10^(4.5 x - 2.3) seconds.
    double Coefficient(double x) const;
    // One sample's move of a running envelope (the module's, or a run's copy).
    void Step(ExpEnvelope& env) const;
    struct Run;
    // The same run of two or four voices' instances (the first this one).
    template <std::size_t G>
    static void RunGroup(Envelope* const* group, int n);

    const double* mGateA = nullptr;
    const double* mGateB = nullptr;
    double mAttack = 0.0, mAttackDepth = 0.0;
    const double* mAttackMod = nullptr;
    double mDecay = 0.0, mDecayDepth = 0.0;
    const double* mDecayMod = nullptr;
    double mSustain = 0.0, mSustainDepth = 0.0;
    const double* mSustainMod = nullptr;
    double mRelease = 0.0, mReleaseDepth = 0.0;
    const double* mReleaseMod = nullptr;
    ExpEnvelope mEnv; // its level is the output
    double mEffAttack = 0.0, mEffDecay = 0.0, mEffSustain = 0.0, mEffRelease = 0.0;
    double mRateFactor = 2.302585092994046 / 44100.0;
    double mLastGateA = 0.0, mLastGateB = 0.0;
    bool mLedFlag = false;
};

void DescribeEnvelope(ModuleDescriptor& desc);
void SetUpEnvelopeParams(int firstParam, ModuleHost& host);
