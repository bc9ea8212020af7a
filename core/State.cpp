// The program state: the live engine captured into a ProgramState (under the
// lock, then written outside it), and a ProgramState built into a new patch
// outside the lock and installed by exchanging pointers under it. A state
// that cannot be read completely changes nothing.
#include <algorithm>
#include <cstring>

#include "core/EditorLink.h"
#include "core/Module.h"
#include "core/Patch.h"
#include "core/ProgramState.h"
#include "core/Tarnvale.h"
#include "platform/Text.h"

namespace {

// The master parameters each voice keeps a setting of.
constexpr int kVoiceParams[] = {kParamVoicesSumLeft, kParamVoicesSumRight, kParamOutTrigger, kParamOutAttack,
                                kParamOutDecay,      kParamOutSustain,     kParamOutRelease, kParamPBRange,
                                kParamPortamento,    kParamPortaLegato};

} // namespace

void Patch::Capture(ProgramState& s) const
{
    const ModuleCatalog& catalog = mPlug.Modules();
    const auto own = [this](int idx) { return Record(idx)->Value(); };
    const auto isDefault = [this, &own](int idx) { return own(idx) == Record(idx)->GetDefault(); };
    // An old layout is kept only while it can hold the patch.
    if (s.version < ProgramState::kVersionMaster) {
        bool needsNew = !isDefault(kParamMasterOutLeft) || !isDefault(kParamMasterOutRight);
        for (const ModuleDescriptor& d : descriptors)
            needsNew = needsNew || d.master != 0;
        if (needsNew)
            s.version = kStateVersion;
    }
    if (s.version < ProgramState::kVersionLegato && !isDefault(kParamPortaLegato))
        s.version = kStateVersion;

    for (int i = 0; i < kNumSlots; ++i) {
        const ModuleDescriptor& d = descriptors[i];
        ProgramState::Slot& slot = s.slots[static_cast<std::size_t>(i)];
        slot.type = d.type;
        slot.master = d.master != 0;
        slot.path.clear();
        slot.words.clear();
        if (catalog.HasFileData(d.type)) {
            const SlotFileData& f = d.fileData;
            slot.path = f.path;
            const std::size_t count = std::min(f.words.size(), static_cast<std::size_t>(std::max(f.wordCount, 0)));
            slot.words.assign(f.words.begin(), f.words.begin() + static_cast<std::ptrdiff_t>(count));
        }
        for (int j = 0; j < kParamsPerSlot; ++j)
            slot.extras[j] = j < catalog.StateExtraParams(d.type) ? own(ExtraParamIndex(i, j)) : 0.0;
        s.panelOrder[static_cast<std::size_t>(i)] = panelOrder[i];
    }
    for (int i = 0; i < kNumHostParams; ++i)
        s.hostValues[static_cast<std::size_t>(i)] = own(i);
    s.portaLegato = own(kParamPortaLegato);
    s.masterOutLeft = own(kParamMasterOutLeft);
    s.masterOutRight = own(kParamMasterOutRight);
}

void Patch::BuildSlot(int i, ProgramState::Slot& slot)
{
    const ModuleCatalog& catalog = mPlug.Modules();
    ModuleDescriptor& d = descriptors[i];
    d.master = slot.master ? 1 : 0;
    if (catalog.HasFileData(slot.type)) {
        SlotFileData& f = d.fileData;
        f.Clear();
        f.path = std::move(slot.path);
        f.words = std::move(slot.words);
        f.wordCount = static_cast<int>(f.words.size());
        // The slot's sample, read once for all its instances.
        SlotFileRead read;
        read.wavFolder = *mSnapshot.wavFolder;
        read.sampleRate = mSnapshot.sampleRate;
        read.sampleRoom = SampleRoom(i);
        catalog.ReadSlotFile(slot.type, f, read);
    }
    InstantiateSlot(i, slot.type, slot.master);
}

void Patch::Build(ProgramState&& state)
{
    mState = std::make_unique<ProgramState>(std::move(state));
    ProgramState& s = *mState;
    const ModuleCatalog& catalog = mPlug.Modules();
    for (int i = 0; i < kNumSlots; ++i)
        BuildSlot(i, s.slots[static_cast<std::size_t>(i)]);
    SetPanelOrder(s.panelOrder.data());
    NumberModuleInstances();
    RebuildSources();

    for (int i = 0; i < kNumHostParams; ++i)
        Param(i)->SetClamped(s.hostValues[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kNumHostParams; ++i)
        Changed(i);
    for (int i = 0; i < kNumSlots; ++i)
        for (int j = 0; j < catalog.StateExtraParams(descriptors[i].type) && j < kParamsPerSlot; ++j) {
            const int idx = ExtraParamIndex(i, j);
            Param(idx)->SetClamped(s.slots[static_cast<std::size_t>(i)].extras[j]);
            Changed(idx);
        }
    const auto setOwn = [this](int idx, bool present, double v) {
        IParameter* p = Param(idx);
        p->SetClamped(present ? v : p->GetDefault());
    };
    setOwn(kParamPortaLegato, s.HasLegato(), s.portaLegato);
    setOwn(kParamMasterOutLeft, s.HasMasterFields(), s.masterOutLeft);
    setOwn(kParamMasterOutRight, s.HasMasterFields(), s.masterOutRight);
    Changed(kParamPortaLegato);
    Changed(kParamMasterOutLeft);
    Changed(kParamMasterOutRight);

    // No tuning stored: equal temperament (made live on installing) and the
    // custom tuning switched off.
    if (!s.customTuning) {
        for (int n = 0; n < 128; ++n)
            mSnapshot.customTable[static_cast<std::size_t>(n)] = n * 128;
        SetParamFromEditor(kParamCustomTuning, 0.0);
        ShowOnEditor(kParamCustomTuning, 0.0);
        mTuningReset = true;
    }
}

void Patch::BuildEmpty()
{
    for (int s = 0; s < kNumSlots; ++s)
        InstantiateSlot(s, kTypeEmpty, false);
    NumberModuleInstances();
    RebuildSources();
}

void Patch::BuildInit()
{
    BuildEmpty();
    for (int idx : {static_cast<int>(kParamPortaLegato), static_cast<int>(kParamMasterOutLeft),
                    static_cast<int>(kParamMasterOutRight)}) {
        IParameter* p = Param(idx);
        p->Set(p->GetDefault());
        Changed(idx);
    }
    for (int i = 0; i < kNumHostParams; ++i)
        SetParamFromEditor(i, Param(i)->GetDefaultNormalized());
}

// The plug-in object's side.

PatchSnapshot Tarnvale::Snapshot()
{
    IMutexLock lock(mMutex);
    PatchSnapshot s;
    s.sampleRate = GetSampleRate();
    s.blockLength = mBlockLength;
    s.customTuningOn = mPatch ? mPatch->customTuningOn : false;
    std::copy(std::begin(mTuning.customTable), std::end(mTuning.customTable), s.customTable.begin());
    s.wavFolder = mSettings.SharedWavFolder();
    s.tuning = &mTuning;
    return s;
}

void Tarnvale::CaptureState(ProgramState& s, CurrentProgram* current)
{
    IMutexLock lock(mMutex);
    if (current && !StillOnAskedProgram()) {
        current->index = -1; // an answer's capture of a program no longer live
        return;
    }
    if (current) {
        current->index = GetCurrentPresetIdx();
        current->name = GetPresetName(current->index);
    }
    s.version = mStateVersion;
    mPatch->Capture(s);
    s.customTuning = mTuning.IsCustom();
    std::memset(s.tuningName, 0, sizeof(s.tuningName));
    if (s.customTuning) {
        text::CopyString(s.tuningName, mTuning.name, sizeof(s.tuningName));
        std::copy(std::begin(mTuning.customTable), std::end(mTuning.customTable), s.tuningTable.begin());
    }
    std::copy(std::begin(mMidiSources.controller), std::end(mMidiSources.controller), s.midiControllers.begin());
    std::copy(std::begin(mMidiLearnMap), std::end(mMidiLearnMap), s.learnMap.begin());
    mStateVersion = kStateVersion;
}

bool Tarnvale::SerializeState(StateChunk& chunk)
{
    const int before = chunk.Size();
    ProgramState state;
    CaptureState(state);
    WriteProgramState(state, mModules, chunk);
    return chunk.Size() > before;
}

bool Tarnvale::SerializeCurrentProgram(StateChunk& chunk, CurrentProgram& current)
{
    const int before = chunk.Size();
    ProgramState state;
    CaptureState(state, &current);
    if (current.index < 0)
        return false;
    WriteProgramState(state, mModules, chunk);
    return chunk.Size() > before;
}

int Tarnvale::UnserializeState(const StateChunk& chunk, int pos)
{
    return MakeStateLive(chunk, pos, true);
}

int Tarnvale::ApplyStoredState(const StateChunk& chunk)
{
    return MakeStateLive(chunk, 0, false);
}

int Tarnvale::MakeStateLive(const StateChunk& chunk, int pos, bool load)
{
    ProgramState state;
    pos = ReadProgramState(chunk, pos, mModules, state);
    if (pos < 0)
        return -1;
    // While the constructor loads its bank, a state is only read: program 0
    // is applied in full right after.
    if (mBulkLoad)
        return pos;
    std::unique_ptr<Patch> patch = std::make_unique<Patch>(*this, Snapshot());
    patch->Build(std::move(state));
    const bool installed = InstallPatch(patch, load);
    patch.reset(); // the replaced patch, freed outside the lock
    FreeRetiredModules();
    return installed ? pos : -1;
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

bool Tarnvale::InstallPatch(std::unique_ptr<Patch>& patch, bool load)
{
    IMutexLock lock(mMutex);
    if (!StillOnAskedProgram())
        return false;
    ProgramInstalled(load);
    ExchangeParams(patch->HostRecords());
    std::swap(mPatch, patch);
    if (patch)
        std::swap(mPatch->HostRecords(), patch->HostRecords()); // the replaced records leave with their patch
    else
        mPatch->HostRecords().clear(); // the first patch: the records the plug-in object was made with
    mPatch->GoLive();
    for (PolyVoice& v : mVoices)
        v.AttachModules(mPatch->voiceModules[v.index]);

    // The voices: the voice count the patch asks for (a change stops every
    // note; the pedal is the keyboard's), then their settings from the master
    // parameters.
    const int n = VoiceCountSetting();
    if (n != 0 && n != mActiveVoices) {
        EndProgramNotes();
        mActiveVoices = n;
    }
    for (int idx : kVoiceParams)
        SetVoiceParam(idx, GetParamEx(idx)->Value());

    // What a load on the live engine would have told the host and the editor.
    for (const Patch::Report& r : mPatch->Reports()) {
        if (r.editor && mEditor)
            mEditor->SetControlFromPlug(r.index, r.normalized);
        if (r.host)
            InformHostOfParamChange(r.index, r.normalized);
    }
    if (mPatch->TuningReset() && mEditor)
        mEditor->RedrawCustomTuning();
    // The changes reach MIDI learn as if they came one by one; a learn begun
    // on another program ends unlearnt (CompleteMidiLearn).
    if (mLearning && mPatch->FirstChanged() != INT_MIN) {
        Synth::OnParamChange(mPatch->FirstChanged());
        if (mLearning)
            Synth::OnParamChange(mPatch->LastChanged());
    }

    // The rest of the state, read last as on a live engine.
    if (const ProgramState* s = mPatch->State()) {
        mStateVersion = s->version;
        if (s->customTuning) {
            mTuning.SetFromState(s->tuningName, s->tuningTable.data());
        } else {
            if (patch)
                patch->Keep(mTuning.Import()); // a Scala import it drops is freed with the old patch
            mTuning.Reset();
        }
        std::copy(s->midiControllers.begin(), s->midiControllers.end(), std::begin(mMidiSources.controller));
        std::copy(s->learnMap.begin(), s->learnMap.end(), std::begin(mMidiLearnMap));
    }
    return true;
}
