/*
 * Sorts a state file's bytes into one of the StateFile kinds and takes out what the plug-in is to
 * be given. ReadStateFile first looks for the fx magic and checks the file's kind and plug-in id,
 * then hands on to the program or bank reader. Those readers check the header size and either copy
 * the chunk through TakeChunk or read parameter programs through ReadValues. Failing the fx magic,
 * it looks for the plug-in's little-endian chunk magic and keeps the whole input. Each failure
 * sets `error` and returns false, leaving `out` possibly partly filled.
 */
#include "tools/render/StateFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/StateChunk.h"
#include "framework/vst/FxFile.h"

namespace tv::render {

namespace {

// The files' own fields are big-endian (framework/vst/FxFile.h), as sizes
// and offsets here.
constexpr std::size_t kOffKind = vst::fx::kOffKind;
constexpr std::size_t kOffFormatVersion = vst::fx::kOffFormatVersion;
constexpr std::size_t kOffPluginId = vst::fx::kOffPluginId;
constexpr std::size_t kOffCount = vst::fx::kOffCount;
constexpr std::size_t kOffName = vst::fx::kOffName;
constexpr std::size_t kNameSize = vst::fx::kNameSize;
constexpr std::size_t kProgramValuesAt = vst::fx::kProgramValuesAt;
constexpr std::size_t kProgramChunkAt = vst::fx::kProgramChunkAt;
constexpr std::size_t kBankProgramsAt = vst::fx::kBankProgramsAt;
constexpr std::size_t kBankChunkAt = vst::fx::kBankChunkAt;
using vst::fx::ReadBigEndian;

// A chunk as the plug-in writes it (framework/StateChunk.h): its magic and
// a header version, little-endian; a bank's programs then begin with the
// first one's name (a length below 256), a program's state with its version.
constexpr std::size_t kChunkHeaderSize = 8;
// The longest name length a bank chunk's first program may start with; ReadStateFile uses it to
// tell a bank chunk from a program chunk.
constexpr std::int32_t kLongestName = 255;

std::int32_t LittleEndian(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                     (std::uint32_t{p[3]} << 24));
}

// Compares four bytes, read big-endian, with a four-character code.
bool Is(const std::uint8_t* p, std::int32_t fourCC)
{
    return static_cast<std::int32_t>(ReadBigEndian(p)) == fourCC;
}

// A four-character id as its letters, or in hex when it has others.
std::string IdText(std::uint32_t id)
{
    // Both forms fit: the quoted form is 6 characters, the hex form 10, plus the terminator.
    char text[16];
    const char letters[4] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                             static_cast<char>(id)};
    // Only printable ASCII is shown as letters.
    if (std::all_of(letters, letters + 4, [](char c) { return c >= 0x20 && c < 0x7F; }))
        std::snprintf(text, sizeof text, "'%.4s'", letters);
    else
        std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

std::string CutShort(std::uint64_t needed, std::size_t held)
{
    return "is cut short: it needs " + std::to_string(needed) + " bytes, it holds " + std::to_string(held);
}

std::string ReadName(const std::uint8_t* field)
{
    // A name ends at its first NUL, or fills the whole field when there is none.
    const void* zero = std::memchr(field, 0, kNameSize);
    const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - field) : kNameSize;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// A parameter-form program at `at`: its name and the values it holds (a file
// that ends early gives the values it has, as the plug-in's own reader does).
StateFile::Program ReadValues(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    StateFile::Program program;
    program.name = ReadName(bytes.data() + at + kOffName);
    const std::size_t count = ReadBigEndian(bytes.data() + at + kOffCount);
    const std::size_t start = at + kProgramValuesAt;
    // The value count is capped by the whole four-byte words left, so a count of 10 with 9 bytes
    // left reads 2 values. Callers must ensure `start` lies within the bytes.
    program.values.resize(std::min(count, (bytes.size() - start) / 4));
    for (std::size_t i = 0; i < program.values.size(); ++i) {
        const std::uint32_t u = ReadBigEndian(bytes.data() + start + 4 * i);
        // Each big-endian word is taken as the bits of a float.
        std::memcpy(&program.values[i], &u, sizeof u);
    }
    return program;
}

// The chunk behind a file header: as long as its size field says.
bool TakeChunk(const std::vector<std::uint8_t>& bytes, std::size_t at, StateFile& out, std::string& error)
{
    // The chunk's size sits in the four bytes just before it.
    const std::size_t size = ReadBigEndian(bytes.data() + at - 4);
    // Callers have checked that at least `at` bytes exist, so the subtraction does not wrap.
    if (bytes.size() - at < size) {
        error = CutShort(std::uint64_t{at} + size, bytes.size());
        return false;
    }
    out.chunk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return true;
}

bool ReadProgramFile(const std::vector<std::uint8_t>& bytes, StateFile& out, std::string& error)
{
    out.what = "program file";
    // Any kind other than the chunk form is read as the parameter form.
    const bool chunk = Is(bytes.data() + kOffKind, vst::fx::kProgramChunk);
    out.kind = chunk ? StateFile::Kind::kProgramChunk : StateFile::Kind::kProgramValues;
    const std::size_t header = chunk ? kProgramChunkAt : kProgramValuesAt;
    if (bytes.size() < header) {
        error = CutShort(header, bytes.size());
        return false;
    }
    const std::uint32_t version = ReadBigEndian(bytes.data() + kOffFormatVersion);
    if (version != 1) {
        error = "is a program file of format version " + std::to_string(version) + " (version 1 is read)";
        return false;
    }
    out.name = ReadName(bytes.data() + kOffName);
    if (chunk)
        return TakeChunk(bytes, kProgramChunkAt, out, error);
    // A program file's values are read from the file's own header at offset zero.
    out.programs.push_back(ReadValues(bytes, 0));
    return true;
}

bool ReadBankFile(const std::vector<std::uint8_t>& bytes, StateFile& out, std::string& error)
{
    out.what = "bank file";
    const bool chunk = Is(bytes.data() + kOffKind, vst::fx::kBankChunk);
    const std::size_t header = chunk ? kBankChunkAt : kBankProgramsAt;
    if (bytes.size() < header) {
        error = CutShort(header, bytes.size());
        return false;
    }
    if (chunk) {
        out.kind = StateFile::Kind::kBankChunk;
        return TakeChunk(bytes, kBankChunkAt, out, error);
    }
    // Every program's header is checked before any is used, as the plug-in's
    // own reader does; the programs whose headers the file holds are read.
    out.kind = StateFile::Kind::kBankValues;
    const std::size_t count = ReadBigEndian(bytes.data() + kOffCount);
    std::size_t at = kBankProgramsAt;
    // Reading stops after `count` programs, or once the next program header would not fit in the
    // bytes.
    for (std::size_t i = 0; i < count && at + kProgramValuesAt <= bytes.size(); ++i) {
        const std::uint8_t* p = bytes.data() + at;
        if (!Is(p, vst::fx::kMagic) || !Is(p + kOffKind, vst::fx::kProgramParams) ||
            ReadBigEndian(p + kOffFormatVersion) != 1) {
            error = "is a bank file whose program " + std::to_string(i) + " is no parameter program";
            return false;
        }
        out.programs.push_back(ReadValues(bytes, at));
        // The next program starts after this one's header and its count of four-byte values,
        // computed in 64 bits so a large count cannot wrap.
        const std::uint64_t next =
            std::uint64_t{at} + kProgramValuesAt + 4 * std::uint64_t{ReadBigEndian(p + kOffCount)};
        // A next offset at or past the end ends the bank.
        if (next >= bytes.size())
            break;
        at = static_cast<std::size_t>(next);
    }
    // A count of zero, or a first header that does not fit, leaves no programs.
    if (out.programs.empty()) {
        error = "is a bank file that holds no program";
        return false;
    }
    return true;
}

} // namespace

bool ReadStateFile(const std::vector<std::uint8_t>& bytes, std::int32_t pluginId, StateFile& out, std::string& error)
{
    // Resets `out` so nothing from an earlier call remains.
    out = StateFile();
    const std::size_t size = bytes.size();
    if (size >= 4 && Is(bytes.data(), vst::fx::kMagic)) {
        // The header must reach through the count field before the kind or the plug-in id is read.
        if (size < kOffCount + 4) {
            error = CutShort(kOffCount + 4, size);
            return false;
        }
        const std::uint8_t* kind = bytes.data() + kOffKind;
        const bool program = Is(kind, vst::fx::kProgramChunk) || Is(kind, vst::fx::kProgramParams);
        const bool bank = Is(kind, vst::fx::kBankChunk) || Is(kind, vst::fx::kBankParams);
        if (!program && !bank) {
            error = "is a VST file of kind " + IdText(ReadBigEndian(kind)) +
                    ", neither a program ('FPCh', 'FxCk') nor a bank ('FBCh', 'FxBk')";
            return false;
        }
        // Only a file made for `pluginId` is accepted.
        const std::uint32_t id = ReadBigEndian(bytes.data() + kOffPluginId);
        if (id != static_cast<std::uint32_t>(pluginId)) {
            error = std::string("is a ") + (program ? "program" : "bank") + " file for the plug-in " + IdText(id) +
                    ", not for " + IdText(static_cast<std::uint32_t>(pluginId));
            return false;
        }
        return program ? ReadProgramFile(bytes, out, error) : ReadBankFile(bytes, out, error);
    }
    if (size >= 4 && LittleEndian(bytes.data()) == StateChunk::kMagic) {
        // A chunk needs its header and one more four-byte value, which tells bank from program.
        if (size < kChunkHeaderSize + 4) {
            error = CutShort(kChunkHeaderSize + 4, size);
            return false;
        }
        const std::int32_t first = LittleEndian(bytes.data() + kChunkHeaderSize);
        // A first value from 0 to 255 is read as a program name's length and so marks a bank; 12
        // means bank, while -1 or 300 means program.
        const bool bank = first >= 0 && first <= kLongestName;
        out.kind = bank ? StateFile::Kind::kBankChunk : StateFile::Kind::kProgramChunk;
        out.what = bank ? "bank chunk" : "program chunk";
        // The whole input, header included, is what the plug-in is given.
        out.chunk = bytes;
        return true;
    }
    error = "is neither a program (.fxp) or bank (.fxb) file nor a chunk of the plug-in's state";
    return false;
}

} // namespace tv::render
