// Slot instantiation, type and mode changes, moves, output routing and the
// editor's request mailbox.
#include <algorithm>
#include <cstring>

#include "core/Module.h"
#include "core/Tarnvale.h"

void Tarnvale::UpdateSlotFlags()
{
    mActiveMasters.clear();
    bool voiceSlots = false;
    for (int s = 0; s < kNumSlots; ++s) {
        const ModuleDescriptor& d = mDescriptors[s];
        if (d.category == 0)
            continue;
        if (d.master)
            mActiveMasters.push_back(mMasterModules[s].get());
        else
            voiceSlots = true;
    }
    mMasterSlotsExist = !mActiveMasters.empty();
    mVoiceSlotsExist = voiceSlots;
}

Tarnvale::PreparedSlot Tarnvale::PrepareSlot(int slot, int type, bool master)
{
    PreparedSlot p;
    p.slot = slot;
    p.type = type;
    p.master = master;
    if (slot < 0 || slot >= kNumSlots)
        return p;
    {
        IMutexLock lock(mMutex);
        p.sampleRate = GetSampleRate();
    }
    ModuleDescriptor scratch;
    mModules.Describe(scratch, slot, type);
    const int count = master ? 1 : (mBulkLoad ? 1 : kNumVoices);
    for (int v = 0; v < count; ++v) {
        p.instances.emplace_back(mModules.Create(&scratch, master ? nullptr : &mVoices[v], this));
        p.instances.back()->SetSampleRate(p.sampleRate);
    }
    return p;
}

void Tarnvale::PrepareSlotFile(PreparedSlot& p, const std::string& path)
{
    std::string folder;
    {
        IMutexLock lock(mMutex);
        folder = mSettings.WavFolder();
    }
    p.file.Clear();
    p.file.path = path;
    mModules.ReadSlotFile(p.type, p.file, folder, false);
    p.fileRead = true;
}

void Tarnvale::ChooseSlotFile(int slot, const std::string& path)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    int type;
    std::string folder;
    {
        IMutexLock lock(mMutex);
        type = mDescriptors[slot].type;
        folder = mSettings.WavFolder();
    }
    SlotFileData read;
    read.path = path;
    read.loadPending = true;
    mModules.ReadSlotFile(type, read, folder, true);

    IMutexLock lock(mMutex);
    SlotFileData& f = mDescriptors[slot].fileData;
    if (mDescriptors[slot].type != type) {
        // The slot changed its type meanwhile: its modules load the file.
        f.path = path;
        f.loadPending = true;
        return;
    }
    f.path = std::move(read.path);
    f.loadPending = read.loadPending;
    if (read.wordCount > 0) { // an import that replaced the tables
        f.words = std::move(read.words);
        f.wordCount = read.wordCount;
    }
    if (read.loadedSample) {
        f.loadedSample = std::move(read.loadedSample);
        f.loadedPath = std::move(read.loadedPath);
    }
}

void Tarnvale::Retire(std::unique_ptr<Module> m)
{
    if (!m)
        return;
    if (mRetired.size() < mRetired.capacity())
        mRetired.push_back(std::move(m));
    // else (only when more than a whole patch waits) it is freed here
}

void Tarnvale::FreeRetiredModules()
{
    // The freeing happens after the lock is released; the list keeps its room.
    std::vector<std::unique_ptr<Module>> freed;
    freed.reserve(mRetired.capacity());
    {
        IMutexLock lock(mMutex);
        std::swap(freed, mRetired);
    }
}

void Tarnvale::InstantiateSlot(int slot, int type, bool master, PreparedSlot* prepared)
{
    IMutexLock lock(mMutex);
    if (slot < 0 || slot >= kNumSlots)
        return;
    ModuleDescriptor& d = mDescriptors[slot];
    mModules.SetupSlot(d, *this, slot, type);
    if (!mModules.HasFileData(type))
        d.ClearFileData();
    if (prepared && !prepared->Matches(slot, type, master))
        prepared = nullptr;
    // Instances given this rate ahead need not be given it again (that would
    // clear and refill their lines under the lock).
    const bool rated = prepared && prepared->sampleRate == GetSampleRate();
    const auto made = [&](std::size_t i) {
        return prepared && i < prepared->instances.size() ? std::move(prepared->instances[i]) : nullptr;
    };

    auto applyDefaults = [&](Module* m) {
        for (int i = 0; i < d.paramsUsed && i < kParamsPerSlot; ++i)
            m->SetParam(static_cast<unsigned>(i), GetParamEx(slot * kParamsPerSlot + i)->GetDefault());
        for (int i = 0; i < d.extraParamsUsed && i < kParamsPerSlot; ++i)
            m->SetExtraInput(static_cast<unsigned>(i), GetParamEx(ExtraParamIndex(slot, i))->GetDefault());
    };

    if (master) {
        d.master = 1;
        std::unique_ptr<Module> m = made(0);
        const bool madeAhead = m != nullptr;
        if (madeAhead)
            m->Rebind(&d);
        else
            m = mModules.Create(&d, nullptr, this);
        if (!madeAhead || !rated)
            m->SetSampleRate(GetSampleRate());
        m->SetKeySource(&mLastKey);
        m->SetPitchSource(&mEnginePitch);
        applyDefaults(m.get());
        std::swap(m, mMasterModules[slot]);
        Retire(std::move(m));
        // The voices stop running their instances of the slot (whose inputs
        // are no longer kept up to date).
        for (PolyVoice& v : mVoices)
            v.RebuildRunList();
    } else {
        d.master = 0;
        const int voices = mBulkLoad ? 1 : kNumVoices;
        for (int v = 0; v < voices; ++v) {
            Retire(mVoices[v].InstallModule(slot, made(static_cast<std::size_t>(v)), rated));
            applyDefaults(mVoices[v].OwnModule(slot));
        }
    }
    UpdateSlotFlags();
}

void Tarnvale::SetModuleType(int slot, int type, bool master, bool rebuild, PreparedSlot* prepared)
{
    IMutexLock lock(mMutex);
    if (slot < 0 || slot >= kNumSlots)
        return;
    ModuleDescriptor& d = mDescriptors[slot];
    const bool wasMaster = d.master != 0;
    const int oldType = d.type;
    const bool keepModeChange = wasMaster != master && oldType == type;
    const bool keepFamily = wasMaster == master && mModules.KeepsValues(oldType, type);
    // The same type in the same mode does not keep; within a family a change
    // of type does (the same type again resets to defaults).
    double remembered[kParamsPerSlot] = {};
    const int p0 = slot * kParamsPerSlot;
    if (keepModeChange || keepFamily)
        for (int i = 0; i < kParamsPerSlot; ++i)
            remembered[i] = GetParam(p0 + i)->Value();

    InstantiateSlot(slot, type, master, prepared);
    NumberModuleInstances();
    RebuildSources();

    if (keepModeChange || keepFamily) {
        const std::vector<int>& ports = d.allPortParams;
        for (int i = 0; i < kParamsPerSlot; ++i) {
            if (keepModeChange && std::find(ports.begin(), ports.end(), i) != ports.end())
                continue;
            IParameter* p = GetParam(p0 + i);
            p->Set(std::clamp(remembered[i], p->GetMin(), p->GetMax()));
            OnParamChange(p0 + i);
        }
    }
    if (rebuild)
        mPanelRebuild = true;
}

void Tarnvale::MoveSlot(int from, int to)
{
    if (from == to || from < 0 || from >= kNumSlots || to < 0 || to >= kNumSlots)
        return;
    IMutexLock lock(mMutex);
    const int a = mPanelOrder[from];
    const int b = mPanelOrder[to];
    if ((mDescriptors[a].type != kTypeEmpty && mDescriptors[b].type == kTypeEmpty) || to == from + 1) {
        mPanelOrder[from] = b;
        mPanelOrder[to] = a;
    } else if (from < to) {
        for (int i = from; i < to; ++i)
            mPanelOrder[i] = mPanelOrder[i + 1];
        mPanelOrder[to] = a;
    } else {
        for (int i = from; i > to; --i)
            mPanelOrder[i] = mPanelOrder[i - 1];
        mPanelOrder[to] = a;
    }
    ModifyCurrentPreset(nullptr);
    mPanelRebuild = true;
}

void Tarnvale::RouteSlotToOutputs(int position)
{
    if (position < 0 || position >= kNumSlots)
        return;
    IMutexLock lock(mMutex);
    const int s = mPanelOrder[position];
    const ModuleDescriptor& d = mDescriptors[s];
    if (!d.audioClass)
        return;
    const bool master = d.master != 0;
    SourceList& list = master ? mMasterSources : mVoiceSources;
    const int left = list.FindAudioSource(s, 0);
    const int right = d.audioOutputs > 1 ? list.FindAudioSource(s, 1) : left;
    const int pl = master ? kParamMasterOutLeft : kParamVoicesSumLeft;
    const int pr = master ? kParamMasterOutRight : kParamVoicesSumRight;
    IParameter* l = GetParamEx(pl);
    IParameter* r = GetParamEx(pr);
    l->Set(std::clamp(static_cast<double>(left), l->GetMin(), l->GetMax()));
    r->Set(std::clamp(static_cast<double>(right), r->GetMin(), r->GetMax()));
    OnParamChange(pl);
    OnParamChange(pr);
    mPanelRebuild = true;
}

void Tarnvale::PostGuiRequest(int kind, int slotOrPosition, int argument)
{
    FreeRetiredModules();
    const int s = slotOrPosition;
    if ((kind == kRequestChangeType || kind == kRequestSetMaster) && s >= 0 && s < kNumSlots) {
        int type, master;
        {
            IMutexLock lock(mMutex);
            type = mDescriptors[s].type;
            master = mDescriptors[s].master;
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
    mGuiRequest.Post(kind, slotOrPosition, argument);
}

void Tarnvale::RunGuiRequest()
{
    GuiRequestData r;
    if (!mGuiRequest.Take(&r))
        return;
    IMutexLock lock(mMutex);
    const int s = r.slotOrPosition;
    const bool inRange = s >= 0 && s < kNumSlots;
    switch (r.kind) {
    case kRequestChangeType:
        if (inRange && r.argument >= 0 && r.argument < kNumModuleTypes)
            SetModuleType(s, r.argument, mDescriptors[s].master != 0, true, &mPreparedRequest);
        break;
    case kRequestMoveSlot:
        MoveSlot(s, r.argument);
        break;
    case kRequestRemoveEmpty:
        if (inRange && mDescriptors[mPanelOrder[s]].type == kTypeEmpty) {
            mDescriptors[mPanelOrder[s]].master = 0;
            MoveSlot(s, kNumSlots - 1);
        }
        break;
    case kRequestSetMaster:
        if (inRange)
            SetModuleType(s, mDescriptors[s].type, r.argument != 0, true, &mPreparedRequest);
        break;
    case kRequestRouteOutputs:
        RouteSlotToOutputs(s);
        break;
    default:
        break;
    }
}

void Tarnvale::NumberModuleInstances()
{
    IMutexLock lock(mMutex);
    for (int i = 0; i < kNumSlots; ++i) {
        ModuleDescriptor& d = mDescriptors[mPanelOrder[i]];
        int n = 0;
        if (d.category != 0) {
            n = 1;
            for (int j = 0; j < i; ++j) {
                const ModuleDescriptor& e = mDescriptors[mPanelOrder[j]];
                if (e.category == d.category && std::strcmp(e.typeShortName, d.typeShortName) == 0)
                    ++n;
            }
        }
        d.instanceNumber = n;
        d.BuildNames();
    }
}
