/*
 * Selectors address a SourceList by position, not by list index. Position 0 is list entry 0
 * whatever its kind, and position n > 0 is the n-th later entry that matches the asked kind.
 * FindByPosition and PositionOfId are inverses for the same kind. The list only holds pointers;
 * Add also counts the entries in the controls and triggers groups.
 */
#include "core/SignalSource.h"

#include <algorithm>
#include <cstring>

bool SourceList::Matches(const SignalSource* s, int kind)
{
    // AudioOrMod accepts either audio or mod entries; every other kind matches only itself, so a
    // None entry never matches a real kind.
    if (kind == kSignalAudioOrMod)
        return s->kind == kSignalAudio || s->kind == kSignalMod;
    return s->kind == kind;
}

int SourceList::CountOfKind(int kind) const
{
    int n = 0;
    // None entries are counted too, so position 0 is included: one "off" entry plus three audio
    // entries gives 4 for audio.
    for (const SignalSource* s : mSources)
        if (s->kind == kSignalNone || Matches(s, kind))
            ++n;
    return n;
}

SignalSource* SourceList::FindByPosition(int position, int kind) const
{
    if (position < 0 || mSources.empty())
        return nullptr;
    if (position == 0)
        return mSources[0];
    int n = 0;
    for (std::size_t i = 1; i < mSources.size(); ++i)
        if (Matches(mSources[i], kind) && ++n == position)
            return mSources[i];
    return nullptr;
}

int SourceList::FindAudioSource(int slot, int output) const
{
    for (int i = 0; i < Size(); ++i) {
        const SignalSource* s = mSources[i];
        if (s->kind == kSignalAudio && s->group == slot && s->index == output)
            return i;
    }
    // Returns the index in the whole list, not a position among one kind; 0 when that slot has no
    // audio entry for that output.
    return 0;
}

int SourceList::PositionOfId(std::int32_t id, int kind) const
{
    if (mSources.empty())
        return -1;
    if (mSources[0]->id == id)
        return 0;
    int n = 0;
    for (std::size_t i = 1; i < mSources.size(); ++i) {
        if (!Matches(mSources[i], kind))
            continue;
        ++n;
        if (mSources[i]->id == id)
            return n;
    }
    return -1;
}

const char* SourceList::LongNameOf(const char* shortName) const
{
    for (const SignalSource* s : mSources)
        if (std::strcmp(s->shortName, shortName) == 0)
            return s->longName;
    return nullptr;
}

void SourceList::Add(SignalSource* s)
{
    mSources.push_back(s);
    if (s->group == kGroupControls)
        ++mControlCount;
    if (s->group == kGroupTriggers)
        ++mTriggerCount;
}

void SourceList::Reset()
{
    mSources.clear();
    mControlCount = 0;
    mTriggerCount = 0;
}

void SourceList::Sort()
{
    // Ordered by kind, then group, then index. Fixed groups are below zero, so they come before
    // module slots within a kind. The sort is stable, so equal entries keep the order they were
    // added in.
    std::stable_sort(mSources.begin(), mSources.end(), [](const SignalSource* a, const SignalSource* b) {
        if (a->kind != b->kind)
            return a->kind < b->kind;
        if (a->group != b->group)
            return a->group < b->group;
        return a->index < b->index;
    });
}
