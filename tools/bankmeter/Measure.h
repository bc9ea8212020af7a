// One factory program measured: every render the bank meter makes of it and
// the figures it draws from them.
#pragma once

#include "tools/bankbuild/PatchFile.h"
#include "tools/bankmeter/Figures.h"
#include "tools/bankmeter/Likeness.h"
#include "tools/bankmeter/Renders.h"
#include "tools/bankmeter/Voicings.h"

#include <string>
#include <vector>

namespace tv::bankmeter {

// What a patch file tells the meter: its rules and what its sources follow
// (the wheel, the pressures, MIDI sources set to controller 1 or 2, the
// external input).
Rules RulesOf(const bankbuild::Patch& patch);

struct Measurement {
    Figures figures;
    Portrait portrait;                // of the phrase, for the likeness of the block
    std::vector<std::string> details; // the levels behind the velocity and control columns
    std::string error;                // set when a render failed; the figures are then incomplete
};

// What to play and against what: the random voicings, and a build of the
// plug-in whose single notes the program's are compared with (empty: none).
struct Plan {
    RenderSetup setup;
    RandomVoicings voicings;
    std::string reference;
};

Measurement Measure(const Plan& plan, int program, const Rules& rules);

} // namespace tv::bankmeter
