/*
 * Runs one voice. Each control tick advances the glide, the pitch and the voice's slot modules.
 * Render mixes the modules' audio through the output envelope into the shared voice sums. The
 * attached row is filtered into a run list, and the modules with a ProcessSample of their own are
 * either planned into block runs through RunBinder or processed one sample at a time. A voice that
 * is silent, and whose modules allow it, sleeps: its ticks are only counted, and Wake hands them
 * over before anything changes. Voices with equal plans can render two or four at once, adding to
 * the sums in voice order.
 */
#include "core/PolyVoice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "core/Module.h"
#include "core/RunBinder.h"
#include "core/Tarnvale.h"

namespace {
const double kLn10 = std::log(10.0);
}

PolyVoice::PolyVoice()
{
    // This is the factor before any rate is set; SetSampleRate replaces the 1000 with the rate.
    env.rateFactor = kLn10 / 1000.0;
    outLeft = &zero;
    outRight = &zero;
    runList.reserve(kNumSlots);
    sampleList.reserve(kNumSlots);
}

PolyVoice::~PolyVoice() = default;

void PolyVoice::Init(Tarnvale* p, int i)
{
    plug = p;
    index = i;
    pitchBendSource = &p->mValues.pBend;
}

void PolyVoice::SetSampleRate(double sr)
{
    // Wake comes first so that the held idle ticks reach the modules before their state is reset.
    Wake();
    runsPlanned = false;
    sampleRate = sr;
    inUse = false;
    gate = false;
    heldBySustain = false;
    voiceTriggerAtLastTick = 0.0;
    key = 48;
    noteOnNumber = 0;
    voiceTrigger = note = notePlus = velo = polyA = 0.0;
    pitchBendSource = &plug->mValues.pBend;
    // The glide rests on the pitch of key 48, matching the reset key.
    glide.value = plug->NoteToPitch(48);
    env.stage = VoiceEnvelope::kOff;
    env.level = 0.0;
    // The rate is rounded to float precision before the division.
    env.rateFactor = kLn10 / static_cast<double>(static_cast<float>(sr));
    // mModules is null before AttachModules. Each present instance gets the rate and pointers to
    // this voice's key and pitch; the voice is not copyable, so these addresses stay fixed.
    for (int s = 0; mModules && s < kNumSlots; ++s) {
        Module* m = mModules[s].get();
        if (!m)
            continue;
        m->SetSampleRate(sr);
        m->SetKeySource(&key);
        m->SetPitchSource(&pitch);
    }
}

void PolyVoice::AttachModules(std::unique_ptr<Module>* row)
{
    // The voice is woken before the row changes, because Wake walks the old run list, so the held
    // ticks go to the instances that missed them.
    Wake();
    mModules = row;
    RebuildRunList();
}

// Lists, in slot order, the attached instances of non-master slots with a non-zero category. Those
// whose ProcessSample is not empty also go to sampleList. Any rebuild drops the plan.
void PolyVoice::RebuildRunList()
{
    runList.clear();
    sampleList.clear();
    for (int s = 0; mModules && s < kNumSlots; ++s) {
        const ModuleDescriptor& d = plug->Descriptor(s);
        if (mModules[s] && !d.master && d.category != 0) {
            runList.push_back(mModules[s].get());
            if (!mModules[s]->EmptyProcessSample())
                sampleList.push_back(mModules[s].get());
        }
    }
    runListNonEmpty = !runList.empty();
    runsPlanned = false;
    asleep = false; // the callers woke the voice first; the next idle tick decides again
}

const double* PolyVoice::ResolveSource(int position, int kind)
{
    return plug->LivePatch().ResolveVoiceSource(*this, position, kind);
}

void PolyVoice::NoteOn(int k, int number, double velocity)
{
    // The glide slides only with a positive glide time and, under legato, only while a note is
    // still held: voiceTrigger is above 0 after NoteOn and 0 after Release.
    glide.Start(plug->NoteToPitch(k), glideTime, glideTime > 0.0 && (!legato || voiceTrigger > 0.0));
    // In multiple-trigger mode every note restarts the attack; otherwise only a closed gate does.
    if (outTriggerMultiple || !gate)
        env.StartAttack();
    // Counting up from the value seen at the last tick makes every note-on a change to modules
    // reading the trigger.
    voiceTrigger = voiceTriggerAtLastTick + 1.0;
    inUse = true;
    gate = true;
    key = k;
    noteOnNumber = number;
    notePlus = glide.target / 6144.0;
    // note uses the pitch of k - 48, so key 48 gives the pitch of note 0; notePlus follows the
    // glide target.
    note = plug->NoteToPitch(k - 48) / 6144.0;
    velo = velocity;
}

void PolyVoice::Release()
{
    Wake();
    // A voiceTrigger of 0 marks no note held, which NoteOn's legato test reads.
    voiceTrigger = 0.0;
    env.StartRelease();
}

void PolyVoice::SetParam(int idx, double value)
{
    // Any of these values may affect the runs, so the plan is dropped first.
    runsPlanned = false;
    switch (idx) {
    case kParamVoicesSumLeft:
    case kParamVoicesSumRight: {
        // value is a source position; an unresolved source falls back to the voice's own zero.
        const double* src = ResolveSource(static_cast<int>(value), kSignalAudio);
        (idx == kParamVoicesSumLeft ? outLeft : outRight) = src ? src : &zero;
        break;
    }
    case kParamOutTrigger:
        outTriggerMultiple = value > 0.0;
        break;
    case kParamOutAttack:
        // The attack is clamped to 0..1. A stage in progress takes its new coefficient at once.
        env.attack = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
        if (env.stage == VoiceEnvelope::kAttack)
            env.coefficient = env.Coefficient(env.attack);
        break;
    case kParamOutDecay:
        // Maps the setting to 0.2..1.0, so a value of 0.5 gives 0.6.
        env.decay = 0.2 + 0.8 * value;
        if (env.stage == VoiceEnvelope::kDecay)
            env.coefficient = env.Coefficient(env.decay);
        break;
    case kParamOutSustain:
        env.sustain = value;
        if (env.stage == VoiceEnvelope::kDecay)
            env.target = value;
        break;
    case kParamOutRelease:
        env.release = value;
        if (env.stage == VoiceEnvelope::kRelease)
            env.coefficient = env.Coefficient(env.release);
        break;
    case kParamPBRange:
        // The range is in pitch units: a value of 2 gives 256.
        pbRange = value * 128.0;
        break;
    case kParamPortamento:
        glideTime = value;
        break;
    case kParamPortaLegato:
        legato = value >= 0.5;
        break;
    default:
        break;
    }
}

void PolyVoice::FullControlTick()
{
    // This is recorded first, so a NoteOn before the next tick counts up from this tick's trigger.
    voiceTriggerAtLastTick = voiceTrigger;
    // With nothing to run, the voice is never in use and skips the rest.
    if (!runListNonEmpty) {
        inUse = false;
        return;
    }
    inUse = env.stage != VoiceEnvelope::kOff;
    glide.Tick();
    // The pitch changes only with its three terms (and is recomputed when one
    // is NaN, which never compares equal).
    const double bend = *pitchBendSource;
    if (bend != pitchTerms[0] || pbRange != pitchTerms[1] || glide.value != pitchTerms[2]) {
        pitch = glide.Pitch(bend, pbRange);
        pitchTerms[0] = bend;
        pitchTerms[1] = pbRange;
        pitchTerms[2] = glide.value;
    }
    // While the voice stays silent, the tick is only counted for Wake; a voice that sounds again
    // wakes before its modules tick.
    if (asleep) {
        if (!inUse) {
            ++heldIdleTicks;
            return;
        }
        Wake();
    }
    for (Module* m : runList)
        m->ControlTick(inUse);
    // A silent voice sleeps once every module either has an empty control tick or can take its
    // idle ticks later.
    if (!inUse)
        asleep = std::all_of(runList.begin(), runList.end(),
                             [](const Module* m) { return m->EmptyControlTick() || m->IdleTicksCanWait(); });
}

void PolyVoice::Wake()
{
    // Modules whose control tick is empty skip the catch-up; the count is reset in every case.
    if (heldIdleTicks > 0)
        for (Module* m : runList)
            if (!m->EmptyControlTick())
                m->CatchUpIdleTicks(heldIdleTicks);
    heldIdleTicks = 0;
    asleep = false;
}

void PolyVoice::PlanRuns()
{
    // The plan holds until runsPlanned is cleared. runs stays false when runs are disabled, when
    // there is nothing to process, or when RunBinder cannot plan or bind either output; Render
    // then falls back to one sample at a time.
    runsPlanned = true;
    runs = false;
    if (!runsAllowed || sampleList.empty())
        return;
    RunBinder binder(sampleList);
    if (!binder.Plan() || !binder.VoiceOutput(outLeft, runOutLeft) || !binder.VoiceOutput(outRight, runOutRight))
        return;
    for (std::size_t i = 0; i < sampleList.size(); ++i)
        runOrder[i] = binder.RunOrder(i);
    runs = true;
}

void PolyVoice::MixRun(double* sumLeft, double* sumRight, int n)
{
    // Steps the envelope for each sample, as the per-sample path in Render does.
    VoiceEnvelope e = env; // a local: the sums may alias any member
    for (int i = 0; i < n; ++i) {
        e.Step();
        sumLeft[i] += runOutLeft[i] * e.level;
        sumRight[i] += runOutRight[i] * e.level;
    }
    env = e;
}

template <std::size_t G>
void PolyVoice::MixRunGroup(PolyVoice* const* v, double* sumLeft, double* sumRight, int n)
{
    // The lambda, invoked at once over V = 0..G-1, unrolls the per-voice work with fold
    // expressions. Each sample steps all envelopes, then adds the voices in group order to one
    // running sum.
    [&]<std::size_t... V>(std::index_sequence<V...>)
    {
        VoiceEnvelope e[G] = {v[V]->env...}; // locals: the sums may alias any member
        const RunInput left[G] = {v[V]->runOutLeft...};
        const RunInput right[G] = {v[V]->runOutRight...};
        for (int i = 0; i < n; ++i) {
            (e[V].Step(), ...);
            double l = sumLeft[i], r = sumRight[i];
            ((l += left[V][i] * e[V].level, r += right[V][i] * e[V].level), ...);
            sumLeft[i] = l;
            sumRight[i] = r;
        }
        ((v[V]->env = e[V]), ...);
    }
    (std::make_index_sequence<G>{});
}

void PolyVoice::RenderRuns(double* sumLeft, double* sumRight, int count)
{
    for (int start = 0; start < count; start += Module::kMaxRun) {
        // Splits the block into runs of at most kMaxRun samples: a count of kMaxRun + 5 gives one
        // full run and then a run of 5.
        const int n = count - start < Module::kMaxRun ? count - start : Module::kMaxRun;
        for (std::size_t j = 0; j < sampleList.size(); ++j)
            runOrder[j]->ProcessRun(n);
        MixRun(sumLeft + start, sumRight + start, n);
    }
}

bool PolyVoice::SamePlan(const PolyVoice& b) const
{
    // Modules can process side by side only when both lists have the same length and the same
    // descriptor at each position.
    if (sampleList.size() != b.sampleList.size())
        return false;
    for (std::size_t j = 0; j < sampleList.size(); ++j)
        if (runOrder[j]->Descriptor() != b.runOrder[j]->Descriptor())
            return false;
    return true;
}

void PolyVoice::RenderPair(PolyVoice& a, PolyVoice& b, double* sumLeft, double* sumRight, int count)
{
    // Voices whose plans differ render one after the other into the same sums.
    if (!a.SamePlan(b)) {
        a.Render(sumLeft, sumRight, count);
        b.Render(sumLeft, sumRight, count);
        return;
    }
    for (int start = 0; start < count; start += Module::kMaxRun) {
        const int n = count - start < Module::kMaxRun ? count - start : Module::kMaxRun;
        for (std::size_t j = 0; j < a.sampleList.size(); ++j)
            a.runOrder[j]->ProcessRunPair(*b.runOrder[j], n);
        PolyVoice* const group[] = {&a, &b};
        MixRunGroup<2>(group, sumLeft + start, sumRight + start, n);
    }
}

void PolyVoice::RenderQuad(PolyVoice* const* v, double* sumLeft, double* sumRight, int count)
{
    // If any voice differs from v[0], the four fall back to two pairs, and each pair checks its
    // own plans again.
    if (!v[0]->SamePlan(*v[1]) || !v[0]->SamePlan(*v[2]) || !v[0]->SamePlan(*v[3])) {
        RenderPair(*v[0], *v[1], sumLeft, sumRight, count);
        RenderPair(*v[2], *v[3], sumLeft, sumRight, count);
        return;
    }
    for (int start = 0; start < count; start += Module::kMaxRun) {
        const int n = count - start < Module::kMaxRun ? count - start : Module::kMaxRun;
        for (std::size_t j = 0; j < v[0]->sampleList.size(); ++j)
            v[0]->runOrder[j]->ProcessRunQuad(*v[1]->runOrder[j], *v[2]->runOrder[j], *v[3]->runOrder[j], n);
        MixRunGroup<4>(v, sumLeft + start, sumRight + start, n);
    }
}

void PolyVoice::Render(double* sumLeft, double* sumRight, int count)
{
    // A voice not in use adds nothing. The plan is made lazily. Without runs, each sample
    // processes sampleList in order, steps the envelope and reads the outputs through their
    // pointers.
    if (!inUse)
        return;
    if (!runsPlanned)
        PlanRuns();
    if (runs) {
        RenderRuns(sumLeft, sumRight, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        for (Module* m : sampleList)
            m->ProcessSample();
        env.Step();
        sumLeft[i] += *outLeft * env.level;
        sumRight[i] += *outRight * env.level;
    }
}
