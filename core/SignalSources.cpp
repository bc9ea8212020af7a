// The source lists of a patch, the selectors' choices across rebuilds and
// the resolution of a selector position into a published value.
#include <algorithm>
#include <cstdio>

#include "core/EditorLink.h"
#include "core/Module.h"
#include "core/Patch.h"
#include "core/PolyVoice.h"
#include "core/Tarnvale.h"
#include "platform/Text.h"

namespace {

// Bit flags for the lists a fixed source joins: kAll the whole list, kVoice the voice selectors,
// kMaster the master selectors.
enum Lists { kAll = 1, kVoice = 2, kMaster = 4 };

struct FixedSource {
    int kind, group, index;
    const char* shortName;
    const char* longName;
    int lists;
};

// PolyA joins only the all and voice lists, and the external and voice-sum audio sources join only
// the all and master lists.
const FixedSource kFixedBefore[] = {
    {kSignalNone, kGroupOff, 0, "off", "off", kAll | kVoice | kMaster},
    {kSignalAudio, kGroupEngineAudio, 1, "VoiceL", "Voices Sum Left", kAll | kMaster},
    {kSignalAudio, kGroupEngineAudio, 2, "VoiceR", "Voices Sum Right", kAll | kMaster},
    {kSignalAudio, kGroupEngineAudio, 3, "Ext.L", "External Input Left", kAll | kMaster},
    {kSignalAudio, kGroupEngineAudio, 4, "Ext.R", "External Input Right", kAll | kMaster},
    {kSignalMod, kGroupControls, 0, "On", "On", kAll | kVoice | kMaster},
    {kSignalMod, kGroupControls, 1, "PBend", "Pitch Bend", kAll | kVoice | kMaster},
    {kSignalMod, kGroupControls, 2, "PBnd+", "Pitch Bend (positive)", kAll | kVoice | kMaster},
    {kSignalMod, kGroupControls, 3, "MW", "Modulation Wheel", kAll | kVoice | kMaster},
    {kSignalMod, kGroupControls, 4, "MW+", "Modulation Wheel (positive)", kAll | kVoice | kMaster},
    {kSignalMod, kGroupControls, 5, "PolyA", "Poly Aftertouch", kAll | kVoice},
    {kSignalMod, kGroupControls, 6, "ChAft", "Channel Aftertouch", kAll | kVoice | kMaster},
    {kSignalMod, kGroupControls, 7, "Note", "Note", kAll | kVoice | kMaster},
    {kSignalMod, kGroupControls, 8, "Note+", "Note (positive)", kAll | kVoice | kMaster},
    {kSignalMod, kGroupControls, 9, "Velo", "Velocity", kAll | kVoice | kMaster},
};

// The per-voice trigger is left out of the master list.
const FixedSource kTriggers[] = {
    {kSignalGate, kGroupTriggers, 0, "Single", "Single Trigger", kAll | kVoice | kMaster},
    {kSignalGate, kGroupTriggers, 1, "Multi", "Multi Trigger", kAll | kVoice | kMaster},
    {kSignalGate, kGroupTriggers, 2, "Voice", "Voice Trigger", kAll | kVoice},
    {kSignalGate, kGroupTriggers, 3, "Start", "Transport Start", kAll | kVoice | kMaster},
    {kSignalGate, kGroupTriggers, 4, "Stop", "Transport Stop", kAll | kVoice | kMaster},
};

// Returns null when the records are used up; add then skips the source.
SignalSource* MakeSource(SourceRecords& records, int id, int kind, int group, int index, const char* shortName,
                         const char* longName)
{
    SignalSource* s = records.Make();
    if (!s)
        return nullptr;
    s->id = id;
    s->kind = kind;
    s->group = group;
    s->index = index;
    text::CopyString(s->shortName, shortName, sizeof(s->shortName));
    text::CopyString(s->longName, longName, sizeof(s->longName));
    return s;
}

} // namespace

void Patch::RebuildSources()
{
    // Entries for parameters that nothing remembers stay 0.
    mSelectorSourceIds.fill(0);

    // Reads the id of the source each selector shows now, using the lists from before the rebuild.
    // The index is shifted by kNumExtraParams, so parameter -kNumExtraParams maps to entry 0.
    auto remember = [&](int paramIdx, int kind, const SourceList& list) {
        const int position = static_cast<int>(Param(paramIdx)->Value());
        const SignalSource* e = list.FindByPosition(position, kind);
        mSelectorSourceIds[static_cast<std::size_t>(paramIdx + kNumExtraParams)] = e ? e->id : 0;
    };
    static const int kKindOrder[] = {kSignalAudio, kSignalMod, kSignalGate, kSignalAudioOrMod, kSignalSync};
    for (int s = 0; s < kNumSlots; ++s) {
        const ModuleDescriptor& d = descriptors[s];
        const SourceList& list = d.master ? masterSources : voiceSources;
        for (int kind : kKindOrder)
            for (int b : d.GetPortParams(kind))
                remember(d.PortParamIndex(b), kind, list);
    }
    remember(kParamVoicesSumLeft, kSignalAudio, voiceSources);
    remember(kParamVoicesSumRight, kSignalAudio, voiceSources);
    remember(kParamMasterOutLeft, kSignalAudio, masterSources);
    remember(kParamMasterOutRight, kSignalAudio, masterSources);

    // The ids are taken before this point, because the lists are emptied here and the records they
    // point to are cleared next.
    voiceSources.Reset();
    masterSources.Reset();
    allSources.Reset();
    mSourceRecords.Clear();

    auto add = [&](SignalSource* src, int lists) {
        if (!src)
            return;
        allSources.Add(src);
        if (lists & kVoice)
            voiceSources.Add(src);
        if (lists & kMaster)
            masterSources.Add(src);
    };
    auto addFixed = [&](const FixedSource& f) {
        add(MakeSource(mSourceRecords, SignalSource::FixedId(f.group, f.kind, f.index), f.kind, f.group, f.index,
                       f.shortName, f.longName),
            f.lists);
    };
    for (const FixedSource& f : kFixedBefore)
        addFixed(f);
    for (int n = 0; n < kNumMidiSources; ++n) {
        char shortName[16], longName[64];
        // Names count from 1 while the index counts from 0: n = 0 gives "MID1" and "Midi Source
        // 1".
        std::snprintf(shortName, sizeof(shortName), "MID%i", n + 1);
        std::snprintf(longName, sizeof(longName), "Midi Source %i", n + 1);
        add(MakeSource(mSourceRecords, SignalSource::FixedId(kGroupMidiSources, kSignalMod, n), kSignalMod,
                       kGroupMidiSources, n, shortName, longName),
            kAll | kVoice | kMaster);
    }
    // Tempo divisions become gate sources, with the clock's division name used as both short and
    // long name.
    for (int n = 0; n < kNumTempoDivisions; ++n)
        add(MakeSource(mSourceRecords, SignalSource::FixedId(kGroupTempo, kSignalGate, n), kSignalGate, kGroupTempo, n,
                       TempoClock::kDivisionNames[n], TempoClock::kDivisionNames[n]),
            kAll | kVoice | kMaster);
    for (const FixedSource& f : kTriggers)
        addFixed(f);

    // Only concrete kinds are published; None and AudioOrMod are selector kinds only.
    static const int kOutputKinds[] = {kSignalAudio, kSignalMod, kSignalGate, kSignalSync};
    for (int s = 0; s < kNumSlots; ++s) {
        const ModuleDescriptor& d = descriptors[s];
        if (d.type == kTypeEmpty)
            continue;
        for (int kind : kOutputKinds) {
            const int count = d.GetOutputCount(kind);
            const char* letters = d.GetOutputLetters(kind);
            const std::vector<const char*>& names = d.GetOutputNames(kind);
            for (int i = 0; i < count; ++i) {
                char shortName[16], longName[64];
                const char* masterTag = d.master ? " [Master]" : "";
                // When a slot has a single output of a kind, that output takes the instance's own
                // names with no letter.
                if (count == 1) {
                    std::snprintf(shortName, sizeof(shortName), "%s", d.shortName);
                    std::snprintf(longName, sizeof(longName), "%s%s", d.longName, masterTag);
                } else {
                    // A letter 0 (the LFOs' bipolar output) leaves the instance name alone.
                    const char letter = (letters && i < 16) ? letters[i] : '?';
                    const char* name = i < static_cast<int>(names.size()) && names[static_cast<std::size_t>(i)]
                                           ? names[static_cast<std::size_t>(i)]
                                           : "";
                    if (letter)
                        std::snprintf(shortName, sizeof(shortName), "%s%c", d.shortName, letter);
                    else
                        std::snprintf(shortName, sizeof(shortName), "%s", d.shortName);
                    std::snprintf(longName, sizeof(longName), "%s %s%s", d.longName, name, masterTag);
                }
                // Voice-slot outputs join the voice lists. Master-slot outputs join the master
                // lists, and the voice lists too for mod and gate only. A master LFO's mod output
                // gets kAll|kVoice|kMaster, while a master's audio output gets only kAll|kMaster.
                int lists = kAll;
                if (!d.master || kind == kSignalMod || kind == kSignalGate)
                    lists |= kVoice;
                if (d.master)
                    lists |= kMaster;
                add(MakeSource(mSourceRecords, SignalSource::ModuleOutputId(s, kind, i), kind, s, i, shortName,
                               longName),
                    lists);
            }
        }
    }
    // Only these two lists are sorted; selector positions come from their sorted order.
    voiceSources.Sort();
    masterSources.Sort();

    for (int s = 0; s < kNumSlots; ++s) {
        const ModuleDescriptor& d = descriptors[s];
        if (d.type == kTypeEmpty)
            continue;
        // Runs from audio to sync, so AudioOrMod selectors are rebuilt as well.
        for (int kind = kSignalAudio; kind <= kSignalSync; ++kind)
            for (int b : d.GetPortParams(kind))
                InitSourceParam(d.PortParamIndex(b), kind, d.master != 0);
    }
    InitSourceParam(kParamVoicesSumLeft, kSignalAudio, false);
    InitSourceParam(kParamVoicesSumRight, kSignalAudio, false);
    InitSourceParam(kParamMasterOutLeft, kSignalAudio, true);
    InitSourceParam(kParamMasterOutRight, kSignalAudio, true);
}

void Patch::InitSourceParam(int paramIdx, int kind, bool master)
{
    // Parameters outside the remembered range get id 0 and fall to position 0.
    const int id = (paramIdx >= -kNumExtraParams && paramIdx <= kParamMasterOutRight)
                       ? mSelectorSourceIds[static_cast<std::size_t>(paramIdx + kNumExtraParams)]
                       : 0;
    const SourceList& list = master ? masterSources : voiceSources;
    // The count includes position 0, so it is the number of selector steps.
    const int count = list.CountOfKind(kind);

    IParameter* p = Param(paramIdx);
    p->ClearDisplayTexts();
    const int def = static_cast<int>(p->GetDefault());
    // The range becomes 0..count-1 in steps of 1, keeping the parameter's name and default.
    p->InitDoubleParam(p->GetName(), def, 0.0, count - 1, 1.0, "", "", 1.0);
    int position = 0;
    for (int i = 0; i < count; ++i) {
        const SignalSource* e = list.FindByPosition(i, kind);
        p->SetDisplayText(i, e ? e->shortName : "");
        // The first position with the remembered id is kept; when that source no longer exists,
        // the selector falls to position 0.
        if (e && e->id == id && position == 0)
            position = i;
    }
    // With count 0, the upper bound is held at 0 rather than -1.
    position = std::clamp(position, 0, std::max(count - 1, 0));
    p->Set(position);
    // Position 3 of a count of 5 gives 0.75; a count of 1 or less gives 0.
    const double normalized = count > 1 ? static_cast<double>(position) / (count - 1) : 0.0;
    ShowOnEditor(paramIdx, normalized);
    SetParamFromEditor(paramIdx, normalized);
}

const double* Tarnvale::ControlSourceAddress(int index) const
{
    // Index 0 points at a constant one. Indexes 5, 7, 8 and 9 get null here; the resolvers below
    // return those values before calling this.
    switch (index) {
    case 0:
        return &mConstOne;
    case 1:
        return &mValues.pBend;
    case 2:
        return &mValues.pBendPlus;
    case 3:
        return &mValues.mw;
    case 4:
        return &mValues.mwPlus;
    case 6:
        return &mValues.chAft;
    default:
        return nullptr;
    }
}

const double* Tarnvale::TriggerSourceAddress(const SignalSource& e) const
{
    // Tempo gates come from the clock. Trigger index 2 gets null here; only the voice resolver
    // handles it.
    if (e.group == kGroupTempo)
        return mTempoClock->GateAddress(e.index);
    if (e.group == kGroupTriggers) {
        switch (e.index) {
        case 0:
            return &mValues.single;
        case 1:
            return &mValues.multi;
        case 3:
            return &mValues.start;
        case 4:
            return &mValues.stop;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

const double* Patch::ResolveMasterSource(int position, int kind)
{
    // A fixed source (group below zero) maps to an engine value; a slot source maps to the value
    // published by that slot's master instance.
    const SignalSource* e = masterSources.FindByPosition(position, kind);
    if (!e)
        return nullptr;
    const bool fixed = e->group < 0;
    // m stays null for fixed sources and is only used in the branches for slot sources.
    Module* m = fixed ? nullptr : masters[e->group].get();
    switch (e->kind) {
    case kSignalAudio:
        if (fixed) {
            if (e->group != kGroupEngineAudio)
                return nullptr;
            return mPlug.EngineAudioAddress(e->index);
        }
        return m->PublishedValue(kSignalAudio, e->index);
    case kSignalMod:
        // In the master list, note, note-plus and velocity come from the engine's values rather
        // than a voice's.
        if (e->group == kGroupControls) {
            switch (e->index) {
            case 7:
                return &mPlug.mValues.note;
            case 8:
                return &mPlug.mValues.notePlus;
            case 9:
                return &mPlug.mValues.velo;
            default:
                return mPlug.ControlSourceAddress(e->index);
            }
        }
        // Midi sources outside the range resolve to null.
        if (e->group == kGroupMidiSources)
            return (e->index >= 0 && e->index < kNumMidiSources) ? &mPlug.mMidiSources.value[e->index] : nullptr;
        if (fixed)
            return nullptr;
        return m->PublishedValue(kSignalMod, e->index);
    case kSignalGate:
        if (fixed)
            return mPlug.TriggerSourceAddress(*e);
        return m->PublishedValue(kSignalGate, e->index);
    case kSignalSync:
        if (fixed)
            return nullptr;
        return m->PublishedValue(kSignalSync, e->index);
    default:
        return nullptr;
    }
}

const double* Tarnvale::EngineAudioAddress(int index) const
{
    // Index 0 ("off") and any unknown index give null, so the selector reads no value.
    switch (index) {
    case 1:
        return &mVoicesSumLeft;
    case 2:
        return &mVoicesSumRight;
    case 3:
        return &mExtInLeft;
    case 4:
        return &mExtInRight;
    default:
        return nullptr;
    }
}

const double* Patch::ResolveVoiceSource(PolyVoice& voice, int position, int kind)
{
    const SignalSource* e = voiceSources.FindByPosition(position, kind);
    if (!e)
        return nullptr;
    const bool fixed = e->group < 0;
    // A master slot's output is read from the master instance even inside a voice; any other slot
    // is read from this voice's own instance.
    Module* m = nullptr;
    if (!fixed)
        m = descriptors[e->group].master ? masters[e->group].get() : voiceModules[voice.index][e->group].get();
    switch (e->kind) {
    case kSignalAudio:
        return fixed ? nullptr : m->PublishedValue(kSignalAudio, e->index);
    case kSignalMod:
        if (e->group == kGroupControls) {
            switch (e->index) {
            // Poly aftertouch exists only per voice.
            case 5:
                return &voice.polyA;
            case 7:
                return &voice.note;
            case 8:
                return &voice.notePlus;
            case 9:
                return &voice.velo;
            default:
                return mPlug.ControlSourceAddress(e->index);
            }
        }
        if (e->group == kGroupMidiSources)
            return (e->index >= 0 && e->index < kNumMidiSources) ? &mPlug.mMidiSources.value[e->index] : nullptr;
        return fixed ? nullptr : m->PublishedValue(kSignalMod, e->index);
    case kSignalGate:
        // The voice trigger is this voice's own value, found before the shared trigger lookup.
        if (e->group == kGroupTriggers && e->index == 2)
            return &voice.voiceTrigger;
        if (fixed)
            return mPlug.TriggerSourceAddress(*e);
        return m->PublishedValue(kSignalGate, e->index);
    case kSignalSync:
        return fixed ? nullptr : m->PublishedValue(kSignalSync, e->index);
    default:
        return nullptr;
    }
}
