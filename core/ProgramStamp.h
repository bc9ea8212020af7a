// Which program is live, as a menu or dialog about "the current program"
// saw it when it asked. Its answer acts only while the same program is still
// live (Synth::OnProgram); one about the program as stored (Save Program)
// only while no load has replaced it.
#pragma once

#include <cstdint>

struct ProgramStamp {
    int program = -1;
    // Programs made live so far: a host's program change, a loaded state or
    // bank counts, edits of the live program do not.
    std::uint64_t installs = 0;
    // Loads so far that replaced programs' contents: a bank, or a program
    // (the host's chunk, a file, Paste, Init). A change of program is not one.
    std::uint64_t loads = 0;

    bool operator==(const ProgramStamp&) const = default;
};
