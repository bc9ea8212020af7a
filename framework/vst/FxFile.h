// The layout of VST 2.4 program (fxp) and bank (fxb) files: big-endian fields
// at fixed offsets, then the plug-in's chunk or the parameters' values. The
// engine's readers and writers and the render tool's reader share it.
#pragma once

#include <cstdint>

#include "framework/vst/VstAbi.h"

namespace vst::fx {

constexpr int32 kMagic = FourCC('C', 'c', 'n', 'K');
constexpr int32 kProgramChunk = FourCC('F', 'P', 'C', 'h');  // a program as a chunk
constexpr int32 kProgramParams = FourCC('F', 'x', 'C', 'k'); // a program as values
constexpr int32 kBankChunk = FourCC('F', 'B', 'C', 'h');
constexpr int32 kBankParams = FourCC('F', 'x', 'B', 'k');

// The fields both kinds begin with.
constexpr int kOffMagic = 0;
constexpr int kOffByteSize = 4;
constexpr int kOffKind = 8;
constexpr int kOffFormatVersion = 12;
constexpr int kOffPluginId = 16;
constexpr int kOffPluginVersion = 20;
constexpr int kOffCount = 24; // a program's parameter count, a bank's program count
constexpr int kOffName = 28;  // a program's name; a bank's current program
constexpr int kNameSize = 28;
// A program: "FxCk" values follow the name; "FPCh" has its chunk's size there
// and the chunk after it.
constexpr int kProgramValuesAt = 56;
constexpr int kOffProgramChunkSize = 56;
constexpr int kProgramChunkAt = 60;
// A bank: "FxBk" programs follow the reserved field; "FBCh" has its chunk's
// size there and the chunk after it.
constexpr int kBankProgramsAt = 156;
constexpr int kOffBankChunkSize = 156;
constexpr int kBankChunkAt = 160;

// The files' own fields are big-endian.
inline std::uint32_t ReadBigEndian(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void WriteBigEndian(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

} // namespace vst::fx
