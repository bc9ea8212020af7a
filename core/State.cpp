// The program state: the live engine captured into a ProgramState and a
// ProgramState made live. Reading parses the chunk and makes the module
// instances outside the plug-in lock, then applies the whole state under it;
// a state that cannot be read completely changes nothing.
#include <algorithm>
#include <cstring>

#include "core/EditorLink.h"
#include "core/Module.h"
#include "core/ProgramState.h"
#include "core/Tarnvale.h"
#include "platform/Text.h"

void Tarnvale::CaptureState(ProgramState& s)
{
    IMutexLock lock(mMutex);
    // An old layout is kept only while it can hold the live engine.
    int version = mStateVersion;
    const auto own = [this](int idx) { return GetParamEx(idx)->Value(); };
    const auto isDefault = [this, &own](int idx) { return own(idx) == GetParamEx(idx)->GetDefault(); };
    if (version < ProgramState::kVersionMaster) {
        bool needsNew = !isDefault(kParamMasterOutLeft) || !isDefault(kParamMasterOutRight);
        for (const ModuleDescriptor& d : mDescriptors)
            needsNew = needsNew || d.master != 0;
        if (needsNew)
            version = kStateVersion;
    }
    if (version < ProgramState::kVersionLegato && !isDefault(kParamPortaLegato))
        version = kStateVersion;
    s.version = version;

    for (int i = 0; i < kNumSlots; ++i) {
        const ModuleDescriptor& d = mDescriptors[i];
        ProgramState::Slot& slot = s.slots[static_cast<std::size_t>(i)];
        slot.type = d.type;
        slot.master = d.master != 0;
        slot.path.clear();
        slot.words.clear();
        if (mModules.HasFileData(d.type)) {
            const SlotFileData& f = d.fileData;
            slot.path = f.path;
            const std::size_t count = std::min(f.words.size(), static_cast<std::size_t>(std::max(f.wordCount, 0)));
            slot.words.assign(f.words.begin(), f.words.begin() + static_cast<std::ptrdiff_t>(count));
        }
        for (int j = 0; j < kParamsPerSlot; ++j)
            slot.extras[j] = j < mModules.StateExtraParams(d.type) ? own(ExtraParamIndex(i, j)) : 0.0;
        s.panelOrder[static_cast<std::size_t>(i)] = mPanelOrder[i];
    }
    for (int i = 0; i < kNumHostParams; ++i)
        s.hostValues[static_cast<std::size_t>(i)] = GetParam(i)->Value();
    s.portaLegato = own(kParamPortaLegato);
    s.masterOutLeft = own(kParamMasterOutLeft);
    s.masterOutRight = own(kParamMasterOutRight);
    s.customTuning = mTuning.IsCustom();
    std::memset(s.tuningName, 0, sizeof(s.tuningName));
    if (s.customTuning) {
        text::CopyString(s.tuningName, mTuning.name, sizeof(s.tuningName));
        std::copy(std::begin(mTuning.customTable), std::end(mTuning.customTable), s.tuningTable.begin());
    }
    std::copy(std::begin(mMidiSources.controller), std::end(mMidiSources.controller), s.midiControllers.begin());
    std::copy(std::begin(mMidiLearnMap), std::end(mMidiLearnMap), s.learnMap.begin());
}

bool Tarnvale::SerializeState(StateChunk& chunk)
{
    IMutexLock lock(mMutex);
    const int before = chunk.Size();
    ProgramState state;
    CaptureState(state);
    WriteProgramState(state, mModules, chunk);
    mStateVersion = kStateVersion;
    return chunk.Size() > before;
}

int Tarnvale::UnserializeState(const StateChunk& chunk, int pos)
{
    ProgramState state;
    pos = ReadProgramState(chunk, pos, mModules, state);
    if (pos < 0)
        return -1;
    // Instances and samples are made and loaded here, outside the lock.
    PreparedSlot prepared[kNumSlots];
    for (int s = 0; s < kNumSlots; ++s) {
        const ProgramState::Slot& slot = state.slots[static_cast<std::size_t>(s)];
        prepared[s] = PrepareSlot(s, slot.type, slot.master);
        if (mModules.HasFileData(slot.type))
            PrepareSlotFile(prepared[s], slot.path);
    }
    ApplyState(state, prepared);
    FreeRetiredModules();
    return pos;
}

int Tarnvale::ReadStoredState(const StateChunk& chunk, int pos, StateChunk& stored)
{
    ProgramState state;
    pos = ReadProgramState(chunk, pos, mModules, state);
    if (pos >= 0) {
        stored.Clear();
        WriteProgramState(state, mModules, stored);
    }
    return pos;
}

void Tarnvale::ApplyState(ProgramState& s, PreparedSlot* prepared)
{
    IMutexLock lock(mMutex);
    mStateVersion = s.version;
    for (int i = 0; i < kNumSlots; ++i) {
        ProgramState::Slot& slot = s.slots[static_cast<std::size_t>(i)];
        ModuleDescriptor& d = mDescriptors[i];
        d.master = slot.master ? 1 : 0;
        if (mModules.HasFileData(slot.type)) {
            SlotFileData& f = d.fileData;
            f.Clear();
            f.path = std::move(slot.path);
            f.words = std::move(slot.words);
            f.wordCount = static_cast<int>(f.words.size());
            f.loadPending = false;
            f.loadedSample.reset();
            f.loadedPath.clear();
            if (prepared && prepared[i].fileRead) {
                SlotFileData& read = prepared[i].file;
                f.path = std::move(read.path);
                f.loadPending = read.loadPending;
                f.loadedSample = std::move(read.loadedSample);
                f.loadedPath = std::move(read.loadedPath);
            }
        }
        InstantiateSlot(i, slot.type, slot.master, prepared ? &prepared[i] : nullptr);
    }
    SetPanelOrder(s.panelOrder.data());
    NumberModuleInstances();
    RebuildSources();

    for (int i = 0; i < kNumHostParams; ++i)
        GetParam(i)->SetClamped(s.hostValues[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kNumHostParams; ++i)
        OnParamChange(i);
    for (int i = 0; i < kNumSlots; ++i)
        for (int j = 0; j < mModules.StateExtraParams(mDescriptors[i].type) && j < kParamsPerSlot; ++j) {
            const int idx = ExtraParamIndex(i, j);
            GetParamEx(idx)->SetClamped(s.slots[static_cast<std::size_t>(i)].extras[j]);
            OnParamChange(idx);
        }
    const auto setOwn = [this](int idx, bool present, double v) {
        IParameter* p = GetParamEx(idx);
        p->SetClamped(present ? v : p->GetDefault());
    };
    setOwn(kParamPortaLegato, s.HasLegato(), s.portaLegato);
    setOwn(kParamMasterOutLeft, s.HasMasterFields(), s.masterOutLeft);
    setOwn(kParamMasterOutRight, s.HasMasterFields(), s.masterOutRight);
    OnParamChange(kParamPortaLegato);
    OnParamChange(kParamMasterOutLeft);
    OnParamChange(kParamMasterOutRight);

    if (!s.customTuning) {
        ResetTuning();
        SetParamFromEditor(kParamCustomTuning, 0.0);
        if (mEditor) {
            mEditor->SetControlFromPlug(kParamCustomTuning, 0.0);
            mEditor->RedrawCustomTuning();
        }
    } else {
        mTuning.SetFromState(s.tuningName, s.tuningTable.data());
    }
    std::copy(s.midiControllers.begin(), s.midiControllers.end(), std::begin(mMidiSources.controller));
    std::copy(s.learnMap.begin(), s.learnMap.end(), std::begin(mMidiLearnMap));
}
