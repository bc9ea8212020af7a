// A program state as plain data: what the state chunk holds, read and written
// without the live engine. Reading into this first means a state that cannot
// be read completely changes nothing, and the parsing runs outside the
// plug-in lock; the plug-in object then applies a whole state in one go.
//
// Layout (little-endian; versions below 601, 900 and 901 lack some fields):
// version; per slot: type, master byte (>= 900), file data for the types that
// keep it (path string, word count, words); panel order (18 x int32); 300
// host values; the extra values each slot's type keeps; Porta Legato
// (>= 901); Master Out Left and Right (>= 900); custom tuning (byte, then a
// 256-byte name and 128 x int32 when 1); 16 MIDI-source controllers; learn
// map (byte, then 120 x int32 when 1); extension length and bytes (>= 601).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Constants.h"

class ModuleCatalog;
class StateChunk;

struct ProgramState {
    static constexpr int kVersionExtension = 601;
    static constexpr int kVersionMaster = 900;
    static constexpr int kVersionLegato = 901;
    static constexpr int kTuningNameLength = 256;
    static constexpr int kMaxPathLength = 4096;

    struct Slot {
        std::int32_t type = 0; // 0..55
        bool master = false;
        std::string path;          // file data, for the types that keep it
        std::vector<double> words; // wave-table spectra
        double extras[kParamsPerSlot] = {};
    };

    std::int32_t version = kStateVersion;
    std::array<Slot, kNumSlots> slots;
    std::array<std::int32_t, kNumSlots> panelOrder{};
    std::array<double, kNumHostParams> hostValues{};
    double portaLegato = 0.0, masterOutLeft = 1.0, masterOutRight = 2.0;
    bool customTuning = false;
    char tuningName[kTuningNameLength] = {};
    std::array<std::int32_t, 128> tuningTable{};
    // Controller numbers and learn entries are kept as stored; the engine
    // ignores those outside their ranges.
    std::array<std::int32_t, kNumMidiSources> midiControllers{};
    std::array<std::int32_t, kNumLearnControllers> learnMap{};

    ProgramState();
    // The layout a version is written in.
    bool HasMasterFields() const { return version >= kVersionMaster; }
    bool HasLegato() const { return version >= kVersionLegato; }
    bool HasExtension() const { return version >= kVersionExtension; }
};

// Reads a state at pos; returns the position after it (its extension
// skipped), or -1 when the chunk ends inside it (a string or word count
// reaching past its end included) or holds a field no state can: a type id
// outside 0..55, a flag byte other than 0 or 1, a path length outside
// 0..kMaxPathLength, a word count that is no whole number of tables (at most
// wavetable::kMaxTables), a word above wavetable::kMaxStoredWord or not finite. Then
// `out` is not to be used. A panel order that is not an arrangement of the
// slots reads as the plain order.
int ReadProgramState(const StateChunk& chunk, int pos, const ModuleCatalog& modules, ProgramState& out);

// Appends the state in the layout of its version (extension length 0).
void WriteProgramState(const ProgramState& state, const ModuleCatalog& modules, StateChunk& chunk);
