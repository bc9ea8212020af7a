/*
 * Turns two gate inputs into one exponential ADSR control output. At each control tick,
 * ControlTick folds the four modulations into effective knob values, retunes the coefficient of
 * the running stage and watches both gates. A rise starts the attack and a fall starts the
 * release, and either moves the envelope on one sample at once. Per-sample work goes through
 * ProcessSample or, in bound runs, ProcessRun and RunGroup; all of them advance an ExpEnvelope
 * through Step and keep the newest level in mModPending.
 */
#include "modules/modulators/Envelope.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/RunBinder.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"
#include "dsp/GateChange.h"

namespace {

// knob + depth * modulation, clamped to 0..1 (a NaN modulation counts as 0);
// the knob alone while the modulation is unconnected.
double Modulated(double knob, double depth, const double* mod)
{
    if (!mod)
        return knob;
    const double v = knob + depth * *mod;
    // A NaN v fails both comparisons and gives 0. For example, knob 0.8, depth 0.5 and modulation
    // 0.6 give 1.1, which is clamped to 1.
    return v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

} // namespace

double Envelope::Coefficient(double x) const
{
    return ExpEnvelope::Coefficient(x, mRateFactor);
}

void Envelope::SetSampleRate(double sampleRate)
{
    // ln 10 over the sample rate, the factor ExpEnvelope::Coefficient takes. A rate change also
    // stops the envelope and resets the remembered gate values to 0.
    mRateFactor = 2.302585092994046 / sampleRate;
    mEnv.stage = ExpEnvelope::kOff;
    mEnv.level = 0.0;
    mModPending[0] = 0.0;
    mLastGateA = 0.0;
    mLastGateB = 0.0;
}

void Envelope::SetParam(unsigned idx, double value)
{
    // Gate and modulation selectors resolve to input pointers, which Modulated and WatchGate read;
    // knob values only take effect when the next control tick recomputes the effective values.
    // Unknown indices are ignored.
    switch (idx) {
    case kGateA:
        mGateA = ResolveInput(value, kSignalGate);
        break;
    case kGateB:
        mGateB = ResolveInput(value, kSignalGate);
        break;
    case kAttack:
        mAttack = value;
        break;
    case kAttackDepth:
        mAttackDepth = value;
        break;
    case kAttackMod:
        mAttackMod = ResolveInput(value, kSignalMod);
        break;
    case kDecay:
        mDecay = value;
        break;
    case kDecayDepth:
        mDecayDepth = value;
        break;
    case kDecayMod:
        mDecayMod = ResolveInput(value, kSignalMod);
        break;
    case kSustain:
        mSustain = value;
        break;
    case kSustainDepth:
        mSustainDepth = value;
        break;
    case kSustainMod:
        mSustainMod = ResolveInput(value, kSignalMod);
        break;
    case kRelease:
        mRelease = value;
        break;
    case kReleaseDepth:
        mReleaseDepth = value;
        break;
    case kReleaseMod:
        mReleaseMod = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

bool Envelope::IdleTicksCanWait() const
{
    // Without a gate change an idle tick only recomputes the stage values,
    // which the next tick recomputes before anything uses them.
    const auto holds = [this](const double* gate, double last) {
        // A gate holds only if its input allows waiting and, when connected, still equals the
        // value last seen at a tick.
        return InputWaitsForWake(gate) && (!gate || *gate == last);
    };
    return holds(mGateA, mLastGateA) && holds(mGateB, mLastGateB);
}

void Envelope::ControlTick(bool /*sounding*/)
{
    // Recomputed every tick, so moved knobs and modulations reach the coefficient of whichever
    // stage is running.
    mEffAttack = Modulated(mAttack, mAttackDepth, mAttackMod);
    mEffDecay = Modulated(mDecay, mDecayDepth, mDecayMod);
    mEffSustain = Modulated(mSustain, mSustainDepth, mSustainMod);
    mEffRelease = Modulated(mRelease, mReleaseDepth, mReleaseMod);

    switch (mEnv.stage) {
    case ExpEnvelope::kAttack:
        mEnv.coefficient = Coefficient(mEffAttack);
        break;
    case ExpEnvelope::kDecay:
        // Decay also takes the current sustain, so a sustain moved mid-decay is followed at once.
        mEnv.Decay(Coefficient(mEffDecay), mEffSustain);
        break;
    case ExpEnvelope::kRelease:
        mEnv.coefficient = Coefficient(mEffRelease);
        break;
    default:
        break;
    }

    // Either gate rising triggers, either falling to 0 releases.
    const GateChange a = WatchGate(mGateA, mLastGateA);
    const GateChange b = WatchGate(mGateB, mLastGateB);
    if (a == GateChange::kNone && b == GateChange::kNone)
        return;
    // A rise wins over a fall at the same tick. For example, A falling while B rises retriggers
    // the attack.
    if (a == GateChange::kRise || b == GateChange::kRise) {
        // Latched for UpdateDisplay, so a short gate pulse still lights the LED at the next
        // refresh.
        mLedFlag = true;
        mEnv.Attack(Coefficient(mEffAttack));
    } else if (a == GateChange::kFall || b == GateChange::kFall) {
        mEnv.Release(Coefficient(mEffRelease));
    }
    // Publishes the pending level and moves the new stage one sample, so the triggered stage
    // starts within this tick.
    ProcessSample();
}

inline void Envelope::Step(ExpEnvelope& env) const
{
    // An attack that has ended switches to decay with the current effective decay time and
    // sustain; any other stage asks Ended whether it has finished.
    env.Move();
    if (env.stage == ExpEnvelope::kAttack) {
        if (env.AttackEnded())
            env.Decay(Coefficient(mEffDecay), mEffSustain);
    } else {
        env.Ended();
    }
}

void Envelope::ProcessSample()
{
    // The level of the previous step is published first, so an envelope that is off keeps
    // repeating its last level.
    PublishMod(0, mModPending[0]); // one output: no size dispatch
    if (mEnv.stage == ExpEnvelope::kOff)
        return;
    Step(mEnv);
    mModPending[0] = mEnv.level;
}

bool Envelope::BindRun(RunBinder& b)
{
    b.Writes(kSignalMod); // the gates are read at control ticks only
    return true;
}

// A run of one instance, its envelope in a local (the stores to the run
// values may alias any member).
struct Envelope::Run {
    // Takes a copy of the pending level and of the envelope; Finish writes only the envelope back
    // to the module.
    explicit Run(Envelope& envelope)
        : m(envelope), out(envelope.RunValues(kSignalMod, 0)), pending(envelope.mModPending[0]), env(envelope.mEnv)
    {
    }
    void Step(int i)
    {
        if (env.stage != ExpEnvelope::kOff) {
            m.Step(env);
            pending = env.level;
        }
        // The off stage still writes the held level every sample. The outputs for samples 0..n-1
        // go to out[1..n].
        out[i + 1] = Finite(pending);
    }
    void Finish() { m.mEnv = env; }

    Envelope& m;
    double* const out;
    double pending;
    ExpEnvelope env;
};

void Envelope::ProcessRun(int n)
{
    // BeginRun and EndRun bracket the run's writes to the modulation output.
    BeginRun(kSignalMod);
    Run a(*this);
    for (int i = 0; i < n; ++i)
        a.Step(i);
    a.Finish();
    EndRun(kSignalMod, n);
}

// Each sample's move waits for the one before: two or four voices' side by
// side, each chain filling the others' waits.
template <std::size_t G>
void Envelope::RunGroup(Envelope* const* group, int n)
{
    for (std::size_t k = 0; k < G; ++k)
        group[k]->BeginRun(kSignalMod);
    [&]<std::size_t... V>(std::index_sequence<V...>)
    {
        // One Run per instance, built by expanding V over 0..G-1.
        Run runs[G] = {Run(*group[V])...};
        // For each sample, the voices step in group order, so their independent chains are
        // interleaved.
        for (int i = 0; i < n; ++i)
            (runs[V].Step(i), ...);
        (runs[V].Finish(), ...);
    }
    (std::make_index_sequence<G>{});
    for (std::size_t k = 0; k < G; ++k)
        group[k]->EndRun(kSignalMod, n);
}

void Envelope::ProcessRunPair(Module& other, int n)
{
    // The caller must pass Envelope instances; static_cast checks nothing.
    Envelope* const group[] = {this, &static_cast<Envelope&>(other)};
    RunGroup<2>(group, n);
}

void Envelope::ProcessRunQuad(Module& b, Module& c, Module& d, int n)
{
    Envelope* const group[] = {this, &static_cast<Envelope&>(b), &static_cast<Envelope&>(c),
                               &static_cast<Envelope&>(d)};
    RunGroup<4>(group, n);
}

void Envelope::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    // Only a panel with exactly kDisplayCount lights is updated.
    if (!display || display->Count() != kDisplayCount)
        return;
    // Lit if a gate rose since the last refresh or was high then, and at least one gate input is
    // connected.
    display->SetHidden(kLed, !(mLedFlag && (mGateA || mGateB)));
    // Restarts the latch from whether either gate is still high.
    mLedFlag = mLastGateA > 0.0 || mLastGateB > 0.0;
}

void DescribeEnvelope(ModuleDescriptor& d)
{
    using enum Envelope::Param;
    d.modOutputs = 1;
    d.paramsUsed = kParamCount;
    // Tells the host which parameters select modulation inputs and which select gate inputs.
    d.SetPortParams(kSignalMod, {kAttackMod, kDecayMod, kSustainMod, kReleaseMod});
    d.SetPortParams(kSignalGate, {kGateA, kGateB});
}

void SetUpEnvelopeParams(int firstParam, ModuleHost& host)
{
    using enum Envelope::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kGateA);
    b.Selector(kGateB);
    // Each stage: knob, modulation depth, modulation selector.
    for (int k : {kAttack, kDecay, kSustain, kRelease}) {
        b.Double(k, 0.0, 0.0, 1.0, 0.01);
        // Depth runs from -1 to 1, so a modulation can shorten a stage as well as lengthen it.
        b.Double(k + 1, 0.0, -1.0, 1.0, 0.01);
        b.Selector(k + 2);
    }
}
