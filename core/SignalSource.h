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

    void Add(SignalSource* s);
    // Deletes every record (for the owning list only) and empties the list.
    void Clear();
    // Empties the list without deleting records.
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
