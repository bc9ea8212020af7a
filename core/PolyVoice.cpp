#include "core/PolyVoice.h"

#include <cmath>

#include "core/Module.h"
#include "core/Tarnvale.h"

namespace {
const double kLn10 = std::log(10.0);
}

PolyVoice::PolyVoice()
{
    env.rateFactor = kLn10 / 1000.0;
    outLeft = &zero;
    outRight = &zero;
    runList.reserve(kNumSlots);
}

PolyVoice::~PolyVoice()
{
    DeleteModules();
}

void PolyVoice::DeleteModules()
{
    for (std::unique_ptr<Module>& m : mModules)
        m.reset();
    runList.clear();
    runListNonEmpty = false;
}

void PolyVoice::Init(Tarnvale* p, int i)
{
    plug = p;
    index = i;
    pitchBendSource = &p->mValues.pBend;
}

void PolyVoice::SetSampleRate(double sr)
{
    sampleRate = sr;
    inUse = false;
    gate = false;
    heldBySustain = false;
    voiceTriggerAtLastTick = 0.0;
    key = 48;
    noteOnNumber = 0;
    voiceTrigger = note = notePlus = velo = polyA = 0.0;
    pitchBendSource = &plug->mValues.pBend;
    glide.value = plug->NoteToPitch(48);
    env.stage = VoiceEnvelope::kOff;
    env.level = 0.0;
    env.rateFactor = kLn10 / static_cast<double>(static_cast<float>(sr));
    for (const std::unique_ptr<Module>& m : mModules) {
        if (!m)
            continue;
        m->SetSampleRate(sr);
        m->SetKeySource(&key);
        m->SetPitchSource(&pitch);
    }
}

std::unique_ptr<Module> PolyVoice::InstallModule(int slot, std::unique_ptr<Module> made, bool rated)
{
    ModuleDescriptor* d = &plug->Descriptor(slot);
    const bool madeAhead = made != nullptr;
    if (madeAhead)
        made->Rebind(d);
    else
        made = plug->Modules().Create(d, this, plug);
    if (!madeAhead || !rated)
        made->SetSampleRate(sampleRate);
    made->SetKeySource(&key);
    made->SetPitchSource(&pitch);
    std::swap(made, mModules[slot]);
    RebuildRunList();
    return made;
}

void PolyVoice::RebuildRunList()
{
    runList.clear();
    for (int s = 0; s < kNumSlots; ++s) {
        const ModuleDescriptor& d = plug->Descriptor(s);
        if (mModules[s] && !d.master && d.category != 0)
            runList.push_back(mModules[s].get());
    }
    runListNonEmpty = !runList.empty();
}

Module* PolyVoice::GetModule(int slot) const
{
    if (plug->Descriptor(slot).master)
        return plug->MasterModule(slot);
    return mModules[slot].get();
}

const double* PolyVoice::ResolveSource(int position, int kind)
{
    const SignalSource* e = plug->VoiceSources().FindByPosition(position, kind);
    if (!e)
        return nullptr;
    const bool fixed = e->group < 0;
    Module* m = fixed ? nullptr : GetModule(e->group);
    switch (e->kind) {
    case kSignalAudio:
        return fixed ? nullptr : m->PublishedValue(kSignalAudio, e->index);
    case kSignalMod:
        if (e->group == kGroupControls) {
            switch (e->index) {
            case 5:
                return &polyA;
            case 7:
                return &note;
            case 8:
                return &notePlus;
            case 9:
                return &velo;
            default:
                return plug->ControlSourceAddress(e->index);
            }
        }
        if (e->group == kGroupMidiSources)
            return (e->index >= 0 && e->index < kNumMidiSources) ? &plug->mMidiSources.value[e->index] : nullptr;
        return fixed ? nullptr : m->PublishedValue(kSignalMod, e->index);
    case kSignalGate:
        if (e->group == kGroupTriggers && e->index == 2)
            return &voiceTrigger;
        if (fixed)
            return plug->TriggerSourceAddress(*e);
        return m->PublishedValue(kSignalGate, e->index);
    case kSignalSync:
        return fixed ? nullptr : m->PublishedValue(kSignalSync, e->index);
    default:
        return nullptr;
    }
}

void PolyVoice::NoteOn(int k, int number, double velocity)
{
    glide.Start(plug->NoteToPitch(k), glideTime, glideTime > 0.0 && (!legato || voiceTrigger > 0.0));
    if (outTriggerMultiple || !gate)
        env.StartAttack();
    voiceTrigger = voiceTriggerAtLastTick + 1.0;
    inUse = true;
    gate = true;
    key = k;
    noteOnNumber = number;
    notePlus = glide.target / 6144.0;
    note = plug->NoteToPitch(k - 48) / 6144.0;
    velo = velocity;
}

void PolyVoice::Release()
{
    voiceTrigger = 0.0;
    env.StartRelease();
}

void PolyVoice::SetParam(int idx, double value)
{
    switch (idx) {
    case kParamVoicesSumLeft:
    case kParamVoicesSumRight: {
        const double* src = ResolveSource(static_cast<int>(value), kSignalAudio);
        (idx == kParamVoicesSumLeft ? outLeft : outRight) = src ? src : &zero;
        break;
    }
    case kParamOutTrigger:
        outTriggerMultiple = value > 0.0;
        break;
    case kParamOutAttack:
        env.attack = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
        if (env.stage == VoiceEnvelope::kAttack)
            env.coefficient = env.Coefficient(env.attack);
        break;
    case kParamOutDecay:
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

void PolyVoice::ControlTick()
{
    voiceTriggerAtLastTick = voiceTrigger;
    if (!runListNonEmpty) {
        inUse = false;
        return;
    }
    inUse = env.stage != VoiceEnvelope::kOff;
    glide.Tick();
    pitch = glide.Pitch(*pitchBendSource, pbRange);
    for (Module* m : runList)
        m->ControlTick(inUse);
}

void PolyVoice::Render(double* sumLeft, double* sumRight, int count)
{
    if (!inUse)
        return;
    for (int i = 0; i < count; ++i) {
        for (Module* m : runList)
            m->ProcessSample();
        env.Step();
        sumLeft[i] += *outLeft * env.level;
        sumRight[i] += *outRight * env.level;
    }
}
