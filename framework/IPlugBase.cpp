/*
 * Implements the base plug-in's parameters and programs. Parameters serialise as one double each,
 * in index order. Programs hold shared, immutable state chunks that are captured from the live
 * state, applied back, and written or read as a bank. Program operations serialise and parse
 * outside the mutex and take it only around the exchange; what they replace is released after the
 * lock goes. Captures, changes and bank loads all go through SerializeState and ApplyStoredState,
 * so a plug-in that overrides those also changes what its programs hold.
 */
#include "framework/IPlugBase.h"

#include <cstring>

#include "platform/Text.h"

const StateChunk& PresetSlot::State() const
{
    // A shared empty chunk for slots that hold no state, so callers always get a reference.
    static const StateChunk kNone;
    return chunk ? *chunk : kNone;
}

void PresetSlot::SetName(const char* n)
{
    text::CopyValidUtf8(name, sizeof(name), n ? n : "");
}

IPlugBase::IPlugBase(const PluginIdentity& id) : mIdentity(id)
{
    mParams.reserve(static_cast<std::size_t>(id.nParams));
    for (int i = 0; i < id.nParams; ++i)
        mParams.push_back(std::make_unique<IParameter>());
    // A negative program count gives an empty program list.
    mPresets.resize(static_cast<std::size_t>(id.nPresets > 0 ? id.nPresets : 0));
}

IPlugBase::~IPlugBase() = default;

void IPlugBase::ProcessBlock(double**, double** outputs, int nFrames)
{
    // Default engine: silence on every output up to maxOutputs, skipping null channel pointers.
    for (int c = 0; c < mIdentity.maxOutputs; ++c)
        if (outputs[c])
            std::memset(outputs[c], 0, sizeof(double) * static_cast<std::size_t>(nFrames));
}

void IPlugBase::SetParamFromEditor(int paramIdx, double normalized)
{
    IMutexLock lock(mMutex);
    IParameter* p = GetParamEx(paramIdx);
    if (!p)
        return;
    p->SetParamNormalized(normalized);
    // GetParamEx can return the plug-in's own parameters past the host's count. Those still change
    // and run OnParamChange but are never reported to the host.
    if (paramIdx >= 0 && paramIdx < NParams())
        InformHostOfParamChange(paramIdx, normalized);
    OnParamChange(paramIdx);
}

bool IPlugBase::SerializeParams(StateChunk& chunk)
{
    IMutexLock lock(mMutex);
    for (auto& p : mParams)
        chunk.PutDouble(p->Value());
    return true;
}

int IPlugBase::UnserializeParams(const StateChunk& chunk, int pos)
{
    IMutexLock lock(mMutex);
    const int n = NParams();
    // Reads until the chunk runs out. The parameter whose read fails is set from 0, clamped to its
    // range; later parameters keep their values, and -1 is returned. OnParamChange still runs for
    // every parameter.
    for (int i = 0; i < n && pos >= 0; ++i) {
        double v = 0.0;
        pos = chunk.GetDouble(&v, pos);
        mParams[i]->SetClamped(pos >= 0 ? v : 0.0);
    }
    for (int i = 0; i < n; ++i)
        OnParamChange(i);
    return pos;
}

const char* IPlugBase::GetPresetName(int idx) const
{
    if (idx < 0 || idx >= NPresets())
        return "";
    return mPresets[idx].name;
}

bool IPlugBase::SerializeCurrentProgram(StateChunk& chunk, CurrentProgram& current)
{
    IMutexLock lock(mMutex);
    current.index = mCurrentPresetIdx;
    current.name = GetPresetName(mCurrentPresetIdx);
    return SerializeState(chunk);
}

void IPlugBase::ModifyCurrentPreset(const char* name)
{
    auto state = std::make_shared<StateChunk>();
    CurrentProgram current;
    // The state and the program index come from one hold of the lock, so the capture lands in the
    // program it was taken from even if the program changes before the lock below.
    SerializeCurrentProgram(*state, current);
    std::shared_ptr<const StateChunk> replaced; // freed after the lock
    IMutexLock lock(mMutex);
    PresetSlot* preset = GetPreset(current.index);
    if (!preset)
        return;
    replaced = std::move(preset->chunk);
    preset->chunk = std::move(state);
    if (name && name[0])
        preset->SetName(name);
}

int IPlugBase::ReadStoredState(const StateChunk& chunk, int pos, StateChunk& stored)
{
    // The base state is one 8-byte double per parameter. With 3 parameters starting at pos 10, end
    // is 34 and 24 bytes are copied.
    const int end = chunk.Skip(8 * NParams(), pos);
    if (end >= 0)
        stored.Assign(chunk.GetBytes() + pos, end - pos);
    return end;
}

bool IPlugBase::ApplyPreset(int idx)
{
    // The stored state is shared under the lock and read outside it: the
    // read takes the lock only to make the state live.
    std::shared_ptr<const StateChunk> state;
    bool initialized;
    {
        IMutexLock lock(mMutex);
        PresetSlot* preset = GetPreset(idx);
        if (!preset)
            return false;
        initialized = preset->initialized;
        state = preset->chunk;
    }
    bool ok;
    if (initialized) {
        // A slot without a chunk applies the empty chunk. Only a positive end position counts as
        // success.
        ok = ApplyStoredState(state ? *state : PresetSlot().State()) > 0;
    } else {
        // A slot never used is not applied. It captures the live state instead and is numbered
        // from the slots already named "user preset": with two such names it becomes "user preset
        // 3".
        auto live = std::make_shared<StateChunk>();
        ok = SerializeState(*live);
        IMutexLock lock(mMutex);
        PresetSlot* preset = GetPreset(idx);
        preset->initialized = true;
        int count = 0;
        for (auto& p : mPresets)
            if (std::strstr(p.name, "user preset"))
                ++count;
        std::string name = "user preset " + std::to_string(count + 1);
        preset->SetName(name.c_str());
        state = std::move(preset->chunk); // freed after the lock
        preset->chunk = std::move(live);
    }
    if (ok) {
        IMutexLock lock(mMutex);
        mCurrentPresetIdx = idx;
        PresetsChangedByHost();
        RedrawParamControls();
    }
    return ok;
}

void IPlugBase::FillEmptyPresets(int n)
{
    for (int k = 0; k < n; ++k) {
        auto live = std::make_shared<StateChunk>();
        SerializeState(*live);
        IMutexLock lock(mMutex);
        PresetSlot* empty = nullptr;
        for (auto& p : mPresets)
            if (!p.initialized) {
                empty = &p;
                break;
            }
        // Each round serialises outside the lock and then fills the first slot without state. When
        // none is left, the loop ends and that capture is dropped.
        if (!empty)
            return;
        empty->initialized = true;
        empty->SetName("Empty");
        empty->chunk = std::move(live);
    }
}

bool IPlugBase::SerializePresets(StateChunk& chunk)
{
    std::vector<PresetSlot> presets;
    {
        IMutexLock lock(mMutex);
        presets = mPresets;
    }
    for (const PresetSlot& p : presets) {
        // Per slot: the name, a flag byte, and the state only when the flag is 1.
        // UnserializePresets reads the same layout.
        chunk.PutString(p.name);
        chunk.PutByte(p.initialized ? 1 : 0);
        if (p.initialized)
            chunk.PutChunk(p.State());
    }
    return true;
}

int IPlugBase::UnserializePresets(const StateChunk& chunk, int pos, bool whole)
{
    std::vector<PresetSlot> incoming(static_cast<std::size_t>(NPresets()));
    for (PresetSlot& p : incoming) {
        std::string name;
        pos = chunk.GetString(&name, pos, PresetSlot::kNameLength - 1);
        std::uint8_t init = 0;
        pos = chunk.GetByte(&init, pos);
        // Any short read returns before the swap, so a partly read bank never replaces the
        // programs.
        if (pos < 0)
            return -1;
        p.SetName(name.c_str());
        // Only a flag of exactly 1 marks a stored state; any other byte means no state follows.
        p.initialized = init == 1;
        if (p.initialized) {
            auto stored = std::make_shared<StateChunk>();
            if ((pos = ReadStoredState(chunk, pos, *stored)) < 0)
                return -1;
            p.chunk = std::move(stored);
        }
    }
    if (whole && pos != chunk.Size())
        return -1;
    int current;
    {
        IMutexLock lock(mMutex);
        // The old programs end up in incoming and are freed when it leaves scope, after the lock.
        // The current index is read in the same hold and applied outside it.
        std::swap(mPresets, incoming);
        ProgramsLoaded();
        current = mCurrentPresetIdx;
    }
    ApplyPreset(current);
    return pos;
}

const char* IPlugBase::GetInputLabel(int ch) const
{
    // Only channels 0 and 1 carry labels; any other index reads as empty.
    return (ch >= 0 && ch < 2) ? mInputLabels[ch].c_str() : "";
}

const char* IPlugBase::GetOutputLabel(int ch) const
{
    return (ch >= 0 && ch < 2) ? mOutputLabels[ch].c_str() : "";
}

void IPlugBase::SetInputLabel(int ch, const char* label)
{
    if (ch >= 0 && ch < 2)
        mInputLabels[ch] = label;
}

void IPlugBase::SetOutputLabel(int ch, const char* label)
{
    if (ch >= 0 && ch < 2)
        mOutputLabels[ch] = label;
}
