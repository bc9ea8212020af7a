// Slot instantiation, type and mode changes, moves, output routing and the
// editor's request mailbox.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/Module.h"
#include "core/Patch.h"
#include "core/Tarnvale.h"
#include "dsp/SamplePool.h"

namespace {

// The sample memory left for a slot's sample beside the samples the other
// slots hold (a record held by several slots counts once).
std::uint64_t SampleRoomBeside(const std::array<const SampleData*, kNumSlots>& held, int slot)
{
    // Adds up the bytes of each distinct record held by a slot other than `slot`. If slots 1 and 3
    // share a 10 MB record and slot 0 is asked about, it counts once. The result is the limit
    // minus that sum, never below 0.
    std::uint64_t used = 0;
    for (int i = 0; i < kNumSlots; ++i) {
        const SampleData* s = held[static_cast<std::size_t>(i)];
        if (i == slot || !s)
            continue;
        bool counted = false;
        // A record counts only if no earlier slot other than `slot` already holds the same record.
        for (int j = 0; j < i; ++j)
            counted = counted || (j != slot && held[static_cast<std::size_t>(j)] == s);
        if (!counted)
            used += s->Bytes();
    }
    return used >= SamplePool::kMaxInstanceBytes ? 0 : SamplePool::kMaxInstanceBytes - used;
}

} // namespace

std::uint64_t Patch::SampleRoom(int slot) const
{
    std::array<const SampleData*, kNumSlots> held{};
    for (int i = 0; i < kNumSlots; ++i)
        held[static_cast<std::size_t>(i)] = descriptors[i].fileData.loadedSample.get();
    return SampleRoomBeside(held, slot);
}

void Patch::UpdateSlotFlags()
{
    // Rebuilt in slot order; category 0 slots count as neither master nor voice.
    activeMasters.clear();
    bool voiceSlots = false;
    for (int s = 0; s < kNumSlots; ++s) {
        const ModuleDescriptor& d = descriptors[s];
        if (d.category == 0)
            continue;
        if (d.master)
            activeMasters.push_back(masters[s].get());
        else
            voiceSlots = true;
    }
    masterSlotsExist = !activeMasters.empty();
    voiceSlotsExist = voiceSlots;
}

void Patch::InstantiateSlot(int slot, int type, bool master, PreparedSlot* prepared)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    // The voices' idle ticks held back so far belong to the instances in place.
    if (!mBuilding)
        for (int v = 0; v < kNumVoices; ++v)
            mPlug.Voice(v).Wake();
    const ModuleCatalog& catalog = mPlug.Modules();
    ModuleDescriptor& d = descriptors[slot];
    catalog.SetupSlot(d, *this, slot, type);
    // Types without file data drop it; other types keep the slot's file data.
    if (!catalog.HasFileData(type))
        d.ClearFileData();
    // A prepared set made for another slot, type or mode is ignored, and every instance is then
    // created here.
    if (prepared && !prepared->Matches(slot, type, master))
        prepared = nullptr;
    // Instances given this rate ahead need not be given it again (that would
    // clear and refill their lines under the lock).
    const bool rated = prepared && prepared->host && prepared->host->SampleRate() == SampleRate();
    // Takes instance i out of the prepared set and rebinds it from the scratch descriptor and
    // snapshot host it was made with to the live descriptor and patch.
    const auto made = [&](std::size_t i) -> std::unique_ptr<Module> {
        if (!prepared || i >= prepared->instances.size() || !prepared->instances[i])
            return nullptr;
        std::unique_ptr<Module> m = std::move(prepared->instances[i]);
        m->Rebind(&d, this);
        return m;
    };
    // Sets each used parameter and extra input to its parameter's default, capped at
    // kParamsPerSlot.
    const auto applyDefaults = [&](Module* m) {
        for (int i = 0; i < d.paramsUsed && i < kParamsPerSlot; ++i)
            m->SetParam(static_cast<unsigned>(i), Param(slot * kParamsPerSlot + i)->GetDefault());
        for (int i = 0; i < d.extraParamsUsed && i < kParamsPerSlot; ++i)
            m->SetExtraInput(static_cast<unsigned>(i), Param(ExtraParamIndex(slot, i))->GetDefault());
    };
    const auto install = [&](std::unique_ptr<Module> m, PolyVoice* voice, std::unique_ptr<Module>& place) {
        const bool madeAhead = m != nullptr;
        if (!madeAhead)
            m = catalog.Create(&d, voice, this);
        if (!madeAhead || !rated)
            m->SetSampleRate(SampleRate());
        m->SetKeySource(voice ? &voice->key : &mPlug.mLastKey);
        m->SetPitchSource(voice ? &voice->pitch : &mPlug.mEnginePitch);
        // The old instance is handed to Retire rather than destroyed here; FreeRetiredModules
        // frees it later outside the lock.
        std::swap(m, place);
        Retire(std::move(m));
        applyDefaults(place.get());
    };

    // The instances of the other mode stay as they are and are not run; a
    // patch being built gives that mode plain ones, as a new plug-in object
    // has.
    if (master) {
        d.master = 1;
        // Master mode has one instance with no voice; the voice places are only filled with plain
        // modules where empty.
        install(made(0), nullptr, masters[slot]);
        for (int v = 0; v < kNumVoices; ++v)
            if (!voiceModules[v][slot])
                voiceModules[v][slot] = std::make_unique<Module>(&d, &mPlug.Voice(v), this);
    } else {
        d.master = 0;
        for (int v = 0; v < kNumVoices; ++v)
            install(made(static_cast<std::size_t>(v)), &mPlug.Voice(v), voiceModules[v][slot]);
        if (!masters[slot])
            masters[slot] = std::make_unique<Module>(&d, nullptr, this);
    }
    // A live slot's voices run its instances only in voice mode (a master
    // slot's voice instances are no longer kept up to date).
    if (!mBuilding)
        for (int v = 0; v < kNumVoices; ++v)
            mPlug.Voice(v).RebuildRunList();
    UpdateSlotFlags();
}

void Patch::SetModuleType(int slot, int type, bool master, PreparedSlot* prepared)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    ModuleDescriptor& d = descriptors[slot];
    const bool wasMaster = d.master != 0;
    const int oldType = d.type;
    // A mode flip of the same type keeps the values; in the same mode, the catalog decides whether
    // the new type keeps them.
    const bool keepModeChange = wasMaster != master && oldType == type;
    const bool keepFamily = wasMaster == master && mPlug.Modules().KeepsValues(oldType, type);
    // The same type in the same mode does not keep; within a family a change
    // of type does (the same type again resets to defaults).
    double remembered[kParamsPerSlot] = {};
    const int p0 = slot * kParamsPerSlot;
    // The values are read before InstantiateSlot, which applies defaults, and before
    // RebuildSources, which resets the selector ranges.
    if (keepModeChange || keepFamily)
        for (int i = 0; i < kParamsPerSlot; ++i)
            remembered[i] = Param(p0 + i)->Value();

    InstantiateSlot(slot, type, master, prepared);
    // Instances are renumbered before RebuildSources builds the output names from the descriptors.
    NumberModuleInstances();
    RebuildSources();

    if (keepModeChange || keepFamily) {
        const std::vector<int>& ports = d.allPortParams;
        for (int i = 0; i < kParamsPerSlot; ++i) {
            // After a mode flip, port selectors are not restored: their old positions index the
            // other mode's list, and RebuildSources has already placed them by source id.
            if (keepModeChange && std::find(ports.begin(), ports.end(), i) != ports.end())
                continue;
            IParameter* p = Param(p0 + i);
            // Clamped because the new type or list can have a narrower range.
            p->Set(std::clamp(remembered[i], p->GetMin(), p->GetMax()));
            Changed(p0 + i);
        }
    }
}

bool Patch::MoveSlot(int from, int to)
{
    if (from == to || from < 0 || from >= kNumSlots || to < 0 || to >= kNumSlots)
        return false;
    // panelOrder maps panel positions to slots.
    const int a = panelOrder[from];
    const int b = panelOrder[to];
    // Moving a filled slot onto an empty one, or by one step down, swaps the two. Otherwise the
    // slots between shift: from 1 to 4, positions 2..4 move up one and the moved slot lands at 4.
    if ((descriptors[a].type != kTypeEmpty && descriptors[b].type == kTypeEmpty) || to == from + 1) {
        panelOrder[from] = b;
        panelOrder[to] = a;
    } else if (from < to) {
        for (int i = from; i < to; ++i)
            panelOrder[i] = panelOrder[i + 1];
        panelOrder[to] = a;
    } else {
        for (int i = from; i > to; --i)
            panelOrder[i] = panelOrder[i - 1];
        panelOrder[to] = a;
    }
    return true;
}

bool Patch::RouteSlotToOutputs(int position)
{
    if (position < 0 || position >= kNumSlots)
        return false;
    const int s = panelOrder[position];
    const ModuleDescriptor& d = descriptors[s];
    if (!d.audioClass)
        return false;
    const bool master = d.master != 0;
    SourceList& list = master ? masterSources : voiceSources;
    // List indexes are stored as the output selector values. A single-output slot feeds both
    // sides.
    const int left = list.FindAudioSource(s, 0);
    const int right = d.audioOutputs > 1 ? list.FindAudioSource(s, 1) : left;
    const int pl = master ? kParamMasterOutLeft : kParamVoicesSumLeft;
    const int pr = master ? kParamMasterOutRight : kParamVoicesSumRight;
    IParameter* l = Param(pl);
    IParameter* r = Param(pr);
    l->Set(std::clamp(static_cast<double>(left), l->GetMin(), l->GetMax()));
    r->Set(std::clamp(static_cast<double>(right), r->GetMin(), r->GetMax()));
    Changed(pl);
    Changed(pr);
    return true;
}

void Patch::NumberModuleInstances()
{
    for (int i = 0; i < kNumSlots; ++i) {
        // The instance number counts earlier panel positions with the same category and type short
        // name, so the third match gets 3; empty-category slots get 0.
        ModuleDescriptor& d = descriptors[panelOrder[i]];
        int n = 0;
        if (d.category != 0) {
            n = 1;
            for (int j = 0; j < i; ++j) {
                const ModuleDescriptor& e = descriptors[panelOrder[j]];
                if (e.category == d.category && std::strcmp(e.typeShortName, d.typeShortName) == 0)
                    ++n;
            }
        }
        d.instanceNumber = n;
        d.BuildNames();
    }
}

void Patch::SetPanelOrder(const int order[kNumSlots])
{
    for (int i = 0; i < kNumSlots; ++i)
        panelOrder[i] = order[i];
}

// The plug-in object's slot operations: on the live patch, under the lock.

PreparedSlot Tarnvale::PrepareSlot(int slot, int type, bool master)
{
    // Builds instances outside the lock against a snapshot host and a scratch descriptor, at the
    // snapshot's rate. A slot out of range returns a set with no host and no instances.
    PreparedSlot p;
    p.slot = slot;
    p.type = type;
    p.master = master;
    if (slot < 0 || slot >= kNumSlots)
        return p;
    p.host = std::make_unique<SnapshotHost>(*this, Snapshot());
    ModuleDescriptor scratch;
    mModules.Describe(scratch, slot, type);
    // One instance for master mode, one per voice otherwise.
    const int count = master ? 1 : kNumVoices;
    for (int v = 0; v < count; ++v) {
        p.instances.emplace_back(mModules.Create(&scratch, master ? nullptr : &mVoices[v], p.host.get()));
        p.instances.back()->SetSampleRate(p.host->SampleRate());
    }
    return p;
}

std::uint64_t Tarnvale::SampleRoom(int slot) const
{
    // With no patch, the whole room is offered.
    return mPatch ? mPatch->SampleRoom(slot) : SamplePool::kMaxInstanceBytes;
}

void Tarnvale::ChooseSlotFile(int slot, const std::string& path)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    int type;
    SlotFileRead how;
    how.chosen = true;
    {
        // Only the inputs are copied under the lock; the file is read without it.
        IMutexLock lock(mMutex);
        type = mPatch->descriptors[slot].type;
        how.wavFolder = mSettings.WavFolder();
        how.sampleRate = GetSampleRate();
        how.sampleRoom = mPatch->SampleRoom(slot);
    }
    SlotFileData read;
    read.path = path;
    read.loadPending = true;
    mModules.ReadSlotFile(type, read, how);

    IMutexLock lock(mMutex);
    // A result read for another program is dropped.
    if (!StillOnAskedProgram())
        return;
    SlotFileData& f = mPatch->descriptors[slot].fileData;
    if (mPatch->descriptors[slot].type != type || (read.loadedSample && read.loadedSample->rate != GetSampleRate())) {
        // The slot changed its type, or the rate changed, meanwhile: its
        // modules load the file.
        f.path = path;
        f.loadPending = true;
        return;
    }
    f.path = std::move(read.path);
    f.loadPending = read.loadPending;
    // Tables are replaced only when the read produced words.
    if (read.wordCount > 0) { // an import that replaced the tables
        f.words = std::move(read.words);
        f.wordCount = read.wordCount;
    }
    if (read.loadedSample) {
        f.loadedSample = std::move(read.loadedSample);
        f.loadedPath = std::move(read.loadedPath);
    }
}

void Tarnvale::ReadSlotSamplesAt(double rate)
{
    // Gathers under the lock the slots whose loaded sample differs from the new rate, rereads
    // those files without the lock, then applies the results or parks them.
    std::vector<SampleReread> rereads;
    std::array<const SampleData*, kNumSlots> held{};
    // Shared ownership keeps the records behind `held` alive while their bytes are counted.
    std::array<std::shared_ptr<const SampleData>, kNumSlots> keep; // alive while the room is counted
    SlotFileRead how;
    how.sampleRate = rate;
    {
        IMutexLock lock(mMutex);
        if (!mPatch)
            return;
        how.wavFolder = mSettings.WavFolder();
        for (int i = 0; i < kNumSlots; ++i) {
            const ModuleDescriptor& d = mPatch->descriptors[i];
            const SlotFileData& f = d.fileData;
            keep[static_cast<std::size_t>(i)] = f.loadedSample;
            held[static_cast<std::size_t>(i)] = f.loadedSample.get();
            if (f.loadedSample && f.loadedSample->rate != rate) {
                SampleReread r{i, d.type, f.path, f.loadedSample, {}};
                r.file.path = f.path;
                rereads.push_back(std::move(r));
            }
        }
    }
    if (rereads.empty())
        return;
    for (SampleReread& r : rereads) {
        how.sampleRoom = SampleRoomBeside(held, r.slot);
        mModules.ReadSlotFile(r.type, r.file, how);
        // Later rereads count the sample just read for this slot, not the one it replaces.
        held[static_cast<std::size_t>(r.slot)] = r.file.loadedSample.get();
    }

    // What the slots or an earlier read leave goes with `rereads`, after the lock.
    IMutexLock lock(mMutex);
    // If the host is still at this rate, the results go in now; otherwise they are parked with
    // their rate, and what was parked before moves into `rereads`.
    if (GetSampleRate() == rate) {
        TakeRereads(rereads);
        return;
    }
    std::swap(mRereads, rereads);
    mRereadRate = rate;
}

void Tarnvale::TakeRereads(std::vector<SampleReread>& rereads)
{
    for (SampleReread& r : rereads) {
        SlotFileData& f = mPatch->descriptors[r.slot].fileData;
        // A slot that changed meanwhile keeps what it holds; its modules load for themselves.
        if (mPatch->descriptors[r.slot].type != r.type || f.path != r.path || f.loadedSample != r.held)
            continue;
        // Swapped so the replaced sample ends up in `r` and is released with `rereads`.
        std::swap(f.loadedSample, r.file.loadedSample);
        f.path = std::move(r.file.path);
        f.loadedPath = std::move(r.file.loadedPath);
        f.loadPending = r.file.loadPending;
    }
}

void Tarnvale::FinishRateChange()
{
    // Declared before the lock, so the parked rereads are destroyed after the lock is released.
    std::vector<SampleReread> replaced;
    IMutexLock lock(mMutex);
    std::swap(replaced, mRereads);
    mRereadRate = 0.0;
}

void Tarnvale::Retire(std::unique_ptr<Module> m)
{
    if (!m)
        return;
    // Below capacity, push_back does not reallocate under the lock.
    if (mRetired.size() < mRetired.capacity())
        mRetired.push_back(std::move(m));
    // else (only when more than a whole patch waits) it is freed here
}

void Tarnvale::FreeRetiredModules()
{
    // The freeing happens after the lock is released; the list keeps its room
    // (a fixed room: the list itself is read only under the lock).
    std::vector<std::unique_ptr<Module>> freed;
    // After the swap, mRetired holds this fresh room, and `freed` is destroyed once the lock's
    // scope has closed.
    freed.reserve(kRetiredRoom);
    {
        IMutexLock lock(mMutex);
        std::swap(freed, mRetired);
    }
}

void Tarnvale::InstantiateSlot(int slot, int type, bool master, PreparedSlot* prepared)
{
    IMutexLock lock(mMutex);
    mPatch->InstantiateSlot(slot, type, master, prepared);
}

void Tarnvale::SetModuleType(int slot, int type, bool master, bool rebuild, PreparedSlot* prepared)
{
    IMutexLock lock(mMutex);
    if (slot < 0 || slot >= kNumSlots)
        return;
    mPatch->SetModuleType(slot, type, master, prepared);
    if (rebuild)
        mPanelRebuild = true;
}

void Tarnvale::MoveSlot(int from, int to)
{
    IMutexLock lock(mMutex);
    if (!mPatch->MoveSlot(from, to))
        return;
    ModifyCurrentPreset(nullptr);
    mPanelRebuild = true;
}

void Tarnvale::RouteSlotToOutputs(int position)
{
    IMutexLock lock(mMutex);
    if (mPatch->RouteSlotToOutputs(position))
        mPanelRebuild = true;
}

void Tarnvale::NumberModuleInstances()
{
    IMutexLock lock(mMutex);
    mPatch->NumberModuleInstances();
}

void Tarnvale::SetPanelOrder(const int order[kNumSlots])
{
    IMutexLock lock(mMutex);
    mPatch->SetPanelOrder(order);
}

void Tarnvale::PostGuiRequest(int kind, int slotOrPosition, int argument, const ProgramStamp* asked)
{
    FreeRetiredModules();
    const int s = slotOrPosition;
    // For type and mode requests, the instances are built here, outside the lock, and stored for
    // RunGuiRequest to hand to SetModuleType.
    if ((kind == kRequestChangeType || kind == kRequestSetMaster) && s >= 0 && s < kNumSlots) {
        int type, master;
        {
            IMutexLock lock(mMutex);
            type = mPatch->descriptors[s].type;
            master = mPatch->descriptors[s].master;
        }
        if (kind == kRequestChangeType)
            type = argument;
        else
            master = argument != 0;
        if (type >= 0 && type < kNumModuleTypes) {
            PreparedSlot prepared = PrepareSlot(s, type, master != 0);
            IMutexLock lock(mMutex);
            std::swap(mPreparedRequest, prepared); // an older one is freed here, on this thread
        }
    }
    IMutexLock lock(mMutex);
    // The program stamp lets RunGuiRequest drop a request posted for another program.
    mRequestProgram = asked ? *asked : LiveProgram();
    mGuiRequest.Post(kind, slotOrPosition, argument);
}

void Tarnvale::RunGuiRequest()
{
    GuiRequestData r;
    IMutexLock lock(mMutex);
    if (!mGuiRequest.Take(&r))
        return;
    // The editor is told when a request is dropped because the live program changed.
    if (mRequestProgram != LiveProgram()) {
        if (mEditor)
            mEditor->RequestNotApplied();
        return;
    }
    const int s = r.slotOrPosition;
    const bool inRange = s >= 0 && s < kNumSlots;
    switch (r.kind) {
    case kRequestChangeType:
        if (inRange && r.argument >= 0 && r.argument < kNumModuleTypes)
            SetModuleType(s, r.argument, mPatch->descriptors[s].master != 0, true, &mPreparedRequest);
        break;
    case kRequestMoveSlot:
        MoveSlot(s, r.argument);
        break;
    case kRequestRemoveEmpty:
        if (inRange && mPatch->descriptors[mPatch->panelOrder[s]].type == kTypeEmpty) {
            // An empty slot loses its master flag and moves to the last panel position.
            mPatch->descriptors[mPatch->panelOrder[s]].master = 0;
            MoveSlot(s, kNumSlots - 1);
        }
        break;
    case kRequestSetMaster:
        if (inRange)
            SetModuleType(s, mPatch->descriptors[s].type, r.argument != 0, true, &mPreparedRequest);
        break;
    case kRequestRouteOutputs:
        RouteSlotToOutputs(s);
        break;
    default:
        break;
    }
}
