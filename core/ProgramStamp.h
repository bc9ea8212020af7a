// Which program is live, as a menu or dialog about "the current program"
// saw it when it asked. Its answer acts only while the same program is still
// live (Synth::OnProgram).
#pragma once

#include <cstdint>

struct ProgramStamp {
    int program = -1;
    // Programs made live so far: a host's program change, a loaded state or
    // bank counts, edits of the live program do not.
    std::uint64_t installs = 0;

    bool operator==(const ProgramStamp&) const = default;
};
