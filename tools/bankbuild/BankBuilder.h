// Turns text patches into program states with the engine itself, and the 64
// programs into a bank file.
#pragma once

#include <string>
#include <vector>

#include "framework/StateChunk.h"
#include "tools/bankbuild/PatchFile.h"

class Tarnvale;

namespace bankbuild {

// The empty patch: every slot Empty and a voice slot, the panel order in slot
// order, every parameter at its default, equal temperament, no MIDI sources
// and no learned controllers.
void ResetToEmptyPatch(Tarnvale& plug);

// Makes the live engine the patch (from the empty patch). Values that refer
// to module types this build has no parameter set-up for cannot be placed and
// are warnings; everything else that does not fit is an error. False on errors.
bool ApplyPatch(Tarnvale& plug, const Patch& patch, Diagnostics& diag);

// The program state of a patch.
bool BuildProgramState(Tarnvale& plug, const Patch& patch, StateChunk& state, Diagnostics& diag);

// Builds all 64 programs (a program without a patch is the empty patch named
// "Init") and writes them as a bank file with program 0 current.
bool BuildBankFile(Tarnvale& plug, const std::vector<Patch>& patches, const std::string& outPath, Diagnostics& diag);

} // namespace bankbuild
