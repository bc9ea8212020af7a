// The program state: writing the live engine into a chunk and rebuilding the
// engine from one, honouring the older layouts.
#include <algorithm>
#include <cstring>

#include "core/EditorLink.h"
#include "core/Tarnvale.h"
#include "framework/Text.h"

namespace {

constexpr int kVersionExtension = 601;
constexpr int kVersionMaster = 900;
constexpr int kVersionLegato = 901;
constexpr int kMaxPathLength = 4096;
constexpr int kTuningNameLength = 256;

} // namespace

bool Tarnvale::SerializeState(StateChunk& chunk)
{
    IMutexLock lock(mMutex);
    const int before = chunk.Size();

    // An old layout is kept only while it can hold the live engine.
    int version = mStateVersion;
    if (version < kVersionMaster) {
        bool needsNew = GetParamEx(kParamMasterOutLeft)->Value() != GetParamEx(kParamMasterOutLeft)->GetDefault() ||
                        GetParamEx(kParamMasterOutRight)->Value() != GetParamEx(kParamMasterOutRight)->GetDefault();
        for (const ModuleDescriptor& d : mDescriptors)
            needsNew = needsNew || d.master != 0;
        if (needsNew)
            version = kStateVersion;
    }
    if (version < kVersionLegato &&
        GetParamEx(kParamPortaLegato)->Value() != GetParamEx(kParamPortaLegato)->GetDefault())
        version = kStateVersion;

    chunk.PutInt32(version);
    for (const ModuleDescriptor& d : mDescriptors) {
        chunk.PutInt32(d.type);
        if (version >= kVersionMaster)
            chunk.PutByte(d.master ? 1 : 0);
        if (mModules.HasFileData(d.type)) {
            const SlotFileData& f = d.fileData;
            chunk.PutString(f.path);
            const int count = static_cast<int>(
                std::min<std::size_t>(f.words.size(), static_cast<std::size_t>(std::max(f.wordCount, 0))));
            chunk.PutInt32(count);
            for (int i = 0; i < count; ++i)
                chunk.PutDouble(f.words[static_cast<std::size_t>(i)]);
        }
    }
    for (int p : mPanelOrder)
        chunk.PutInt32(p);
    SerializeParams(chunk);
    for (int s = 0; s < kNumSlots; ++s)
        for (int j = 0; j < mModules.StateExtraParams(mDescriptors[s].type); ++j)
            chunk.PutDouble(GetParamEx(ExtraParamIndex(s, j))->Value());
    if (version >= kVersionLegato)
        chunk.PutDouble(GetParamEx(kParamPortaLegato)->Value());
    if (version >= kVersionMaster) {
        chunk.PutDouble(GetParamEx(kParamMasterOutLeft)->Value());
        chunk.PutDouble(GetParamEx(kParamMasterOutRight)->Value());
    }
    const bool customTuning = mTuning.IsCustom();
    chunk.PutByte(customTuning ? 1 : 0);
    if (customTuning) {
        char name[kTuningNameLength] = {};
        text::CopyString(name, mTuning.name, sizeof(name));
        chunk.PutBytes(name, kTuningNameLength);
        for (int n = 0; n < 128; ++n)
            chunk.PutInt32(mTuning.customTable[n]);
    }
    for (int n = 0; n < kNumMidiSources; ++n)
        chunk.PutInt32(mMidiSources.controller[n]);
    bool anyLearned = false;
    for (int p : mMidiLearnMap)
        anyLearned = anyLearned || p >= 0;
    chunk.PutByte(anyLearned ? 1 : 0);
    if (anyLearned)
        for (int p : mMidiLearnMap)
            chunk.PutInt32(p);
    if (version >= kVersionExtension)
        chunk.PutInt32(0);

    mStateVersion = kStateVersion;
    return chunk.Size() > before;
}

int Tarnvale::UnserializeState(const StateChunk& chunk, int pos)
{
    IMutexLock lock(mMutex);
    std::int32_t version = 0;
    pos = chunk.GetInt32(&version, pos);
    if (pos >= 0)
        mStateVersion = version;

    for (int s = 0; s < kNumSlots; ++s) {
        ModuleDescriptor& d = mDescriptors[s];
        std::int32_t type = 0;
        pos = chunk.GetInt32(&type, pos);
        if (pos < 0 || type < 0 || type >= kNumModuleTypes)
            type = 0;
        std::uint8_t master = 0;
        if (version >= kVersionMaster) {
            pos = chunk.GetByte(&master, pos);
            if (pos < 0)
                master = 0;
        }
        d.master = master ? 1 : 0;
        if (mModules.HasFileData(type)) {
            SlotFileData& f = d.fileData;
            std::string path;
            pos = chunk.GetString(&path, pos, kMaxPathLength);
            std::int32_t count = 0;
            pos = chunk.GetInt32(&count, pos);
            // A count the chunk cannot hold is a read past its end.
            if (pos >= 0 && count > (chunk.Size() - pos) / 8)
                pos = -1;
            if (pos < 0 || count < 0)
                count = 0;
            f.Clear();
            f.path = pos >= 0 ? path : std::string();
            f.words.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count && pos >= 0; ++i)
                pos = chunk.GetDouble(&f.words[static_cast<std::size_t>(i)], pos);
            f.wordCount = pos >= 0 ? count : 0;
            if (pos < 0)
                f.words.clear();
            f.loadPending = false;
            f.loadedSample.reset();
            f.loadedPath.clear();
        }
        InstantiateSlot(s, type, master != 0);
    }

    int order[kNumSlots];
    bool seen[kNumSlots] = {};
    bool valid = true;
    for (int i = 0; i < kNumSlots; ++i) {
        std::int32_t v = -1;
        pos = chunk.GetInt32(&v, pos);
        if (pos < 0 || v < 0 || v >= kNumSlots || seen[v]) {
            valid = false;
            v = 0;
        } else {
            seen[v] = true;
        }
        order[i] = v;
    }
    if (!valid)
        for (int i = 0; i < kNumSlots; ++i)
            order[i] = i;
    SetPanelOrder(order);

    NumberModuleInstances();
    RebuildSources();

    pos = UnserializeParams(chunk, pos);

    for (int s = 0; s < kNumSlots; ++s)
        for (int j = 0; j < mModules.StateExtraParams(mDescriptors[s].type); ++j) {
            double v = 0.0;
            pos = chunk.GetDouble(&v, pos);
            const int idx = ExtraParamIndex(s, j);
            GetParamEx(idx)->SetClamped(pos >= 0 ? v : 0.0);
            OnParamChange(idx);
        }

    auto readOwn = [&](int idx, bool present) {
        IParameter* p = GetParamEx(idx);
        double v = p->GetDefault();
        if (present) {
            pos = chunk.GetDouble(&v, pos);
            if (pos < 0)
                v = p->GetDefault();
        }
        p->SetClamped(v);
    };
    readOwn(kParamPortaLegato, version >= kVersionLegato);
    readOwn(kParamMasterOutLeft, version >= kVersionMaster);
    readOwn(kParamMasterOutRight, version >= kVersionMaster);
    OnParamChange(kParamPortaLegato);
    OnParamChange(kParamMasterOutLeft);
    OnParamChange(kParamMasterOutRight);

    std::uint8_t tuningPresent = 0;
    pos = chunk.GetByte(&tuningPresent, pos);
    if (pos < 0 || tuningPresent != 1) {
        ResetTuning();
        SetParamFromEditor(kParamCustomTuning, 0.0);
        if (mEditor) {
            mEditor->SetControlFromPlug(kParamCustomTuning, 0.0);
            mEditor->RedrawCustomTuning();
        }
    } else {
        char name[kTuningNameLength] = {};
        std::int32_t table[128];
        for (int n = 0; n < 128; ++n)
            table[n] = n * 128;
        pos = chunk.GetBytes(name, kTuningNameLength, pos);
        for (int n = 0; n < 128 && pos >= 0; ++n)
            pos = chunk.GetInt32(&table[n], pos);
        if (pos >= 0)
            mTuning.SetFromState(name, table);
    }

    for (int n = 0; n < kNumMidiSources; ++n) {
        std::int32_t c = -1;
        pos = chunk.GetInt32(&c, pos);
        mMidiSources.controller[n] = (pos >= 0 && c >= 0 && c < 120) ? c : -1;
    }

    std::uint8_t learnPresent = 0;
    pos = chunk.GetByte(&learnPresent, pos);
    for (int c = 0; c < kNumLearnControllers; ++c) {
        std::int32_t p = -1;
        if (pos >= 0 && learnPresent == 1)
            pos = chunk.GetInt32(&p, pos);
        mMidiLearnMap[c] = (pos >= 0 && p >= 0 && p < kNumHostParams) ? p : -1;
    }

    if (version >= kVersionExtension) {
        std::int32_t n = 0;
        pos = chunk.GetInt32(&n, pos);
        if (pos >= 0 && n > 0)
            pos = chunk.Skip(n, pos);
    }
    return pos;
}
