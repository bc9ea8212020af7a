/*
 * Reads and writes a program state in the layout its own version declares, through a ProgramState
 * held apart from the engine. ReadProgramState takes a position, passes it through each field
 * reader in turn, and returns the final position or -1. Slot and file fields are checked as they
 * are read; the fields after them are read without checks in between. WriteProgramState emits the
 * same fields in the same order under the same version tests, so the two must change together.
 */
#include "core/ProgramState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ModuleCatalog.h"
#include "dsp/WavetableImport.h"
#include "dsp/WavetableLayout.h"
#include "framework/StateChunk.h"

// Defaults: the plain panel order, a tuning table rising 128 per note (note 60 gives 7680), and -1
// for every controller and learn entry.
ProgramState::ProgramState()
{
    for (int i = 0; i < kNumSlots; ++i)
        panelOrder[static_cast<std::size_t>(i)] = i;
    for (int n = 0; n < 128; ++n)
        tuningTable[static_cast<std::size_t>(n)] = n * 128;
    midiControllers.fill(-1);
    learnMap.fill(-1);
}

namespace {

// A flag byte holds 0 or 1.
int GetFlag(const StateChunk& chunk, bool* flag, int pos)
{
    std::uint8_t b = 0;
    pos = chunk.GetByte(&b, pos);
    *flag = b == 1;
    // The flag is set from b either way; a byte above 1 returns -1 so the caller rejects the
    // state.
    return b > 1 ? -1 : pos;
}

// The slot's file data: path, word count, words. -1 for a field no state
// can hold: a path length outside 0..kMaxPathLength, a word count that is not
// a whole number of tables within kMaxTables, a word of absurd size.
int GetFileData(const StateChunk& chunk, ProgramState::Slot& slot, int pos)
{
    std::int32_t length = 0;
    // The length is only peeked here (pos is not advanced), so GetString reads it again with the
    // text once its bound has passed.
    if (chunk.GetInt32(&length, pos) < 0 || length < 0 || length > ProgramState::kMaxPathLength)
        return -1;
    pos = chunk.GetString(&slot.path, pos, ProgramState::kMaxPathLength);
    std::int32_t count = 0;
    pos = chunk.GetInt32(&count, pos);
    // Whole tables only: 2 * kTableSize words pass, kTableSize + 1 fail; the last test rejects a
    // count claiming more 8-byte words than remain, before resize allocates for it.
    if (pos < 0 || count < 0 || count % wavetable::kTableSize != 0 ||
        count > wavetable::kMaxTables * wavetable::kTableSize || count > (chunk.Size() - pos) / 8)
        return -1;
    slot.words.resize(static_cast<std::size_t>(count));
    for (double& w : slot.words) {
        pos = chunk.GetDouble(&w, pos);
        // Negated so that NaN fails along with infinite and oversized words.
        if (!(std::fabs(w) <= wavetable::kMaxStoredWord))
            return -1;
    }
    return pos;
}

} // namespace

int ReadProgramState(const StateChunk& chunk, int pos, const ModuleCatalog& modules, ProgramState& s)
{
    pos = chunk.GetInt32(&s.version, pos);
    for (ProgramState::Slot& slot : s.slots) {
        pos = chunk.GetInt32(&slot.type, pos);
        // The type is checked before HasFileData and StateExtraParams index by it.
        if (pos < 0 || slot.type < 0 || slot.type >= kNumModuleTypes)
            return -1;
        if (s.HasMasterFields())
            pos = GetFlag(chunk, &slot.master, pos);
        if (pos >= 0 && modules.HasFileData(slot.type))
            pos = GetFileData(chunk, slot, pos);
        if (pos < 0)
            return -1;
    }

    // An order that is not an arrangement of the slots gives the plain one.
    bool seen[kNumSlots] = {};
    bool arrangement = true;
    for (std::int32_t& p : s.panelOrder) {
        pos = chunk.GetInt32(&p, pos);
        // Once an entry is out of range or repeated, arrangement stays false, but every entry is
        // still read to keep pos in step.
        arrangement = arrangement && p >= 0 && p < kNumSlots && !seen[p];
        if (arrangement)
            seen[p] = true;
    }
    if (!arrangement)
        for (int i = 0; i < kNumSlots; ++i)
            s.panelOrder[static_cast<std::size_t>(i)] = i;
    for (double& v : s.hostValues)
        pos = chunk.GetDouble(&v, pos);
    for (ProgramState::Slot& slot : s.slots)
        for (int j = 0; j < modules.StateExtraParams(slot.type) && j < kParamsPerSlot; ++j)
            pos = chunk.GetDouble(&slot.extras[j], pos);
    if (s.HasLegato())
        pos = chunk.GetDouble(&s.portaLegato, pos);
    if (s.HasMasterFields()) {
        pos = chunk.GetDouble(&s.masterOutLeft, pos);
        pos = chunk.GetDouble(&s.masterOutRight, pos);
    }

    pos = GetFlag(chunk, &s.customTuning, pos);
    if (s.customTuning) {
        pos = chunk.GetBytes(s.tuningName, ProgramState::kTuningNameLength, pos);
        // Forces a terminator even when the stored field has none.
        s.tuningName[ProgramState::kTuningNameLength - 1] = '\0'; // the name ends within its field
        for (std::int32_t& t : s.tuningTable)
            pos = chunk.GetInt32(&t, pos);
    }
    for (std::int32_t& c : s.midiControllers)
        pos = chunk.GetInt32(&c, pos);
    bool learn = false;
    pos = GetFlag(chunk, &learn, pos);
    // With the flag 0 the learn map keeps whatever s already held.
    if (learn)
        for (std::int32_t& p : s.learnMap)
            pos = chunk.GetInt32(&p, pos);
    if (s.HasExtension()) {
        std::int32_t n = 0;
        pos = chunk.GetInt32(&n, pos);
        // The extension's bytes are skipped unread; a length of 0 or below skips nothing.
        if (pos >= 0 && n > 0)
            pos = chunk.Skip(n, pos);
    }
    return pos;
}

void WriteProgramState(const ProgramState& s, const ModuleCatalog& modules, StateChunk& chunk)
{
    chunk.PutInt32(s.version);
    for (const ProgramState::Slot& slot : s.slots) {
        chunk.PutInt32(slot.type);
        if (s.HasMasterFields())
            chunk.PutByte(slot.master ? 1 : 0);
        if (modules.HasFileData(slot.type)) {
            chunk.PutString(slot.path);
            chunk.PutInt32(static_cast<std::int32_t>(slot.words.size()));
            for (double w : slot.words)
                chunk.PutDouble(w);
        }
    }
    for (std::int32_t p : s.panelOrder)
        chunk.PutInt32(p);
    for (double v : s.hostValues)
        chunk.PutDouble(v);
    for (const ProgramState::Slot& slot : s.slots)
        for (int j = 0; j < modules.StateExtraParams(slot.type) && j < kParamsPerSlot; ++j)
            chunk.PutDouble(slot.extras[j]);
    if (s.HasLegato())
        chunk.PutDouble(s.portaLegato);
    if (s.HasMasterFields()) {
        chunk.PutDouble(s.masterOutLeft);
        chunk.PutDouble(s.masterOutRight);
    }
    chunk.PutByte(s.customTuning ? 1 : 0);
    if (s.customTuning) {
        char name[ProgramState::kTuningNameLength] = {};
        // At most kTuningNameLength - 1 bytes are copied into a zeroed buffer, so the written name
        // always ends within its field.
        std::memcpy(name, s.tuningName, sizeof(name) - 1);
        chunk.PutBytes(name, ProgramState::kTuningNameLength);
        for (std::int32_t t : s.tuningTable)
            chunk.PutInt32(t);
    }
    for (std::int32_t c : s.midiControllers)
        chunk.PutInt32(c);
    // The learn flag is 1 only when some entry is 0 or above, so an all -1 map costs one byte.
    const bool anyLearned = std::any_of(s.learnMap.begin(), s.learnMap.end(), [](std::int32_t p) { return p >= 0; });
    chunk.PutByte(anyLearned ? 1 : 0);
    if (anyLearned)
        for (std::int32_t p : s.learnMap)
            chunk.PutInt32(p);
    // Always an empty extension: a length of 0 and no bytes.
    if (s.HasExtension())
        chunk.PutInt32(0);
}
