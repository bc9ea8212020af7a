// Program (fxp) and bank (fxb) files held in memory: the readers behind
// Synth::LoadProgramFile and Synth::LoadBankFile, and the image writers behind
// the two save operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/vst/FxFile.h"

class Synth;

namespace programfiles {

constexpr int kProgramHeaderSize = vst::fx::kProgramChunkAt; // an "FPCh" program's chunk starts here
constexpr int kBankHeaderSize = vst::fx::kBankChunkAt;       // an "FBCh" bank's chunk starts here
constexpr int kProgramNameSize = vst::fx::kNameSize;
// Largest file the readers take (the chunk positions are ints).
constexpr std::size_t kMaxFileSize = std::size_t{1} << 30;

using vst::fx::ReadBigEndian;
using vst::fx::WriteBigEndian;

// The file images of a program (the live one, or the stored program of that
// index) and of the bank; false when the state could not be written.
bool BuildProgramImage(Synth& plug, std::vector<std::uint8_t>& out, int program = -1);
bool BuildBankImage(Synth& plug, std::vector<std::uint8_t>& out);

// Read a whole file image and apply it; false (with nothing changed) for a
// wrong magic, plug-in id or kind and for a header that does not fit.
bool LoadProgramImage(Synth& plug, const std::uint8_t* bytes, std::size_t size);
bool LoadBankImage(Synth& plug, const std::uint8_t* bytes, std::size_t size);

} // namespace programfiles
