// Selectable signal sources and the lists that modules' selectors index.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Constants.h"

struct SignalSource {
    std::int32_t id = 0;
    std::int32_t kind = 0;
    std::int32_t group = 0; // slot 0..17, or a SourceGroup
    std::int32_t index = 0;
    char shortName[16] = {};
    char longName[64] = {};

    static std::int32_t ModuleOutputId(int slot, int kind, int index) { return slot * 1024 + kind * 32 + index; }
    static std::int32_t FixedId(int group, int kind, int index)
    {
        return -((group < 0 ? -group : group) * 1024 + kind * 32 + index);
    }
};

// The records the source lists point to, owned together and made again at
// every rebuild; room for every source of a full patch is kept, so a rebuild
// makes no allocation once it has run.
class SourceRecords {
public:
    SourceRecords() { mRecords.reserve(kCapacity); }
    void Clear() { mRecords.clear(); }
    // A new record; null when the room is used up (a patch cannot get there).
    SignalSource* Make()
    {
        if (mRecords.size() >= kCapacity)
            return nullptr;
        return &mRecords.emplace_back();
    }

private:
    static constexpr std::size_t kCapacity = 2048;
    std::vector<SignalSource> mRecords;
};

class SourceList {
public:
    SourceList() { mSources.reserve(256); }

    int Size() const { return static_cast<int>(mSources.size()); }
    SignalSource* Get(int i) const { return (i >= 0 && i < Size()) ? mSources[i] : nullptr; }

    int CountOfKind(int kind) const;
    SignalSource* FindByPosition(int position, int kind) const;
    int FindAudioSource(int slot, int output) const;
    // Position of the source with this id among the sources of a kind; -1 when absent.
    int PositionOfId(std::int32_t id, int kind) const;
    const char* LongNameOf(const char* shortName) const;

    // The list holds pointers; the records are owned by a SourceRecords.
    void Add(SignalSource* s);
    void Reset();
    void Sort();

    int ControlCount() const { return mControlCount; }
    int TriggerCount() const { return mTriggerCount; }

private:
    static bool Matches(const SignalSource* s, int kind);

    std::vector<SignalSource*> mSources;
    int mControlCount = 0;
    int mTriggerCount = 0;
};
