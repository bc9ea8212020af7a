// VST program and bank files: the opaque-chunk forms are written and read, the
// parameter forms read. A file's own integers are big-endian; the chunk inside
// keeps the state encoding.
#include "core/ProgramFiles.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/Synth.h"

namespace programfiles {

namespace {

constexpr std::int32_t kChunkMagic = vst::fx::kMagic;
constexpr std::int32_t kKindProgramChunk = vst::fx::kProgramChunk;
constexpr std::int32_t kKindProgramParams = vst::fx::kProgramParams;
constexpr std::int32_t kKindBankChunk = vst::fx::kBankChunk;
constexpr std::int32_t kKindBankParams = vst::fx::kBankParams;
using vst::fx::kOffBankChunkSize;
using vst::fx::kOffByteSize;
using vst::fx::kOffFormatVersion;
using vst::fx::kOffKind;
using vst::fx::kOffMagic;
using vst::fx::kOffName; // a bank's current program
using vst::fx::kOffPluginId;
using vst::fx::kOffPluginVersion;
using vst::fx::kOffProgramChunkSize;
constexpr int kOffParamCount = vst::fx::kOffCount; // a bank's program count
constexpr int kProgramParamsStart = vst::fx::kProgramValuesAt;
constexpr int kBankProgramsStart = vst::fx::kBankProgramsAt;
constexpr int kParamProgramSize = kProgramParamsStart + 4 * kNumHostParams;

std::int32_t Field(const std::uint8_t* bytes, int offset)
{
    return static_cast<std::int32_t>(ReadBigEndian(bytes + offset));
}

void PutField(std::vector<std::uint8_t>& out, int offset, std::int32_t v)
{
    WriteBigEndian(out.data() + offset, static_cast<std::uint32_t>(v));
}

// A host parameter's normalised value from a file: a big-endian float, a
// value that is not a number read as 0 and the rest kept within 0..1.
double NormalizedValue(const std::uint8_t* p)
{
    const std::uint32_t u = ReadBigEndian(p);
    float f;
    std::memcpy(&f, &u, sizeof(f));
    if (!(f > 0.0f))
        return 0.0;
    return f < 1.0f ? static_cast<double>(f) : 1.0;
}

// Under the lock: sets host parameters 0..299 from the values of a
// parameter-form program (without the change handler), a load of the live
// program; a file that ends early sets the values it has and leaves the
// others. Returns the number set.
int SetParamsFromFile(Synth& plug, const std::uint8_t* values, std::size_t available)
{
    plug.ProgramsLoaded();
    const int count = static_cast<int>(std::min<std::size_t>(kNumHostParams, available / 4));
    for (int i = 0; i < count; ++i)
        plug.GetParam(i)->SetParamNormalized(NormalizedValue(values + 4 * static_cast<std::size_t>(i)));
    return count;
}

// The program name of a file: text up to the first zero byte of its field
// (made valid where it is stored: a field that ends inside a letter loses it).
std::string FileName(const std::uint8_t* field)
{
    const void* zero = std::memchr(field, 0, kProgramNameSize);
    const std::size_t n =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - field) : kProgramNameSize;
    return std::string(reinterpret_cast<const char*>(field), n);
}

std::vector<std::uint8_t> Header(int headerSize, const StateChunk& chunk, std::int32_t kind, int formatVersion)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(chunk.Size()), 0);
    PutField(out, kOffMagic, kChunkMagic);
    PutField(out, kOffByteSize, static_cast<std::int32_t>(out.size()));
    PutField(out, kOffKind, kind);
    PutField(out, kOffFormatVersion, formatVersion);
    PutField(out, kOffPluginId, kUniqueId);
    PutField(out, kOffPluginVersion, kVendorVersionDecimal);
    if (chunk.Size() > 0)
        std::memcpy(out.data() + headerSize, chunk.GetBytes(), static_cast<std::size_t>(chunk.Size()));
    return out;
}

} // namespace

// The images are written outside the plug-in lock: the state and the
// programs are copied under it by SerializeCurrentProgram and
// SerializePresets.
bool BuildProgramImage(Synth& plug, std::vector<std::uint8_t>& out, int program)
{
    StateChunk chunk;
    chunk.PutChunkHeader();
    IPlugBase::CurrentProgram current;
    if (program < 0) {
        if (!plug.SerializeCurrentProgram(chunk, current))
            return false;
    } else {
        // A stored state is never changed, only replaced: shared under the
        // lock, copied outside it.
        std::shared_ptr<const StateChunk> stored;
        {
            IMutexLock lock(plug.Mutex());
            const PresetSlot* preset = plug.GetPreset(program);
            if (!preset || !preset->initialized || !plug.StillHoldsAskedProgram())
                return false;
            stored = preset->chunk;
            current.name = preset->name;
        }
        if (!stored || stored->Size() == 0)
            return false;
        chunk.PutChunk(*stored);
    }
    if (chunk.Size() > INT_MAX - kProgramHeaderSize)
        return false;
    const std::string& name = current.name;
    out = Header(kProgramHeaderSize, chunk, kKindProgramChunk, 1);
    PutField(out, kOffParamCount, kNumHostParams);
    std::memcpy(out.data() + kOffName, name.data(), text::Utf8Prefix(name, kProgramNameSize - 1));
    PutField(out, kOffProgramChunkSize, chunk.Size());
    return true;
}

bool BuildBankImage(Synth& plug, std::vector<std::uint8_t>& out)
{
    StateChunk chunk;
    chunk.PutChunkHeader();
    if (!plug.SerializePresets(chunk) || chunk.Size() > INT_MAX - kBankHeaderSize)
        return false;
    int current;
    {
        IMutexLock lock(plug.Mutex());
        current = plug.GetCurrentPresetIdx();
    }
    out = Header(kBankHeaderSize, chunk, kKindBankChunk, 2);
    PutField(out, kOffParamCount, plug.NPresets());
    PutField(out, kOffName, current);
    PutField(out, kOffBankChunkSize, chunk.Size());
    return true;
}

bool LoadProgramImage(Synth& plug, const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size < static_cast<std::size_t>(kProgramParamsStart) || size > kMaxFileSize)
        return false;
    const std::int32_t kind = Field(bytes, kOffKind);
    if (Field(bytes, kOffMagic) != kChunkMagic || Field(bytes, kOffFormatVersion) != 1 ||
        Field(bytes, kOffPluginId) != kUniqueId)
        return false;
    if (kind == kKindProgramChunk) {
        if (size < static_cast<std::size_t>(kProgramHeaderSize))
            return false;
    } else if (kind != kKindProgramParams) {
        return false;
    }
    const std::string name = FileName(bytes + kOffName);

    if (kind == kKindProgramChunk) {
        // The chunk runs to the end of the file; its size field is not needed.
        // A state that cannot be read whole is refused and changes nothing.
        StateChunk chunk;
        chunk.Assign(bytes + kProgramHeaderSize, static_cast<int>(size) - kProgramHeaderSize);
        int pos = 0;
        chunk.GetChunkHeaderVersion(&pos);
        if (plug.UnserializeState(chunk, pos) < 0)
            return false;
    } else {
        IMutexLock lock(plug.Mutex());
        if (!plug.StillOnAskedProgram())
            return false;
        SetParamsFromFile(plug, bytes + kProgramParamsStart, size - kProgramParamsStart);
    }
    plug.ModifyCurrentPreset(name.c_str());
    plug.ApplyPreset(plug.GetCurrentPresetIdx());
    plug.InformHostOfProgramChange();
    return true;
}

bool LoadBankImage(Synth& plug, const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size < static_cast<std::size_t>(kBankProgramsStart) || size > kMaxFileSize)
        return false;
    const std::int32_t kind = Field(bytes, kOffKind);
    if (Field(bytes, kOffMagic) != kChunkMagic || Field(bytes, kOffPluginId) != kUniqueId)
        return false;
    if (kind == kKindBankChunk) {
        if (size < static_cast<std::size_t>(kBankHeaderSize))
            return false;
    } else if (kind != kKindBankParams) {
        return false;
    }

    if (kind == kKindBankChunk) {
        // A bank that cannot be read whole is refused and changes nothing.
        StateChunk chunk;
        chunk.Assign(bytes + kBankHeaderSize, static_cast<int>(size) - kBankHeaderSize);
        int pos = 0;
        chunk.GetChunkHeaderVersion(&pos);
        if (plug.UnserializePresets(chunk, pos) < 0)
            return false;
        plug.InformHostOfProgramChange();
        return true;
    }

    // Parameter form: at most as many programs as the plug-in has and as the
    // file holds, whatever its count says. Every program's header is checked
    // before any is applied, so a refused file changes nothing.
    const int count = std::clamp(Field(bytes, kOffParamCount), 0, plug.NPresets());
    const int current = Field(bytes, kOffName);
    int present = 0;
    for (; present < count; ++present) {
        const std::size_t offset = kBankProgramsStart + static_cast<std::size_t>(present) * kParamProgramSize;
        if (offset + kProgramParamsStart > size)
            break;
        const std::uint8_t* p = bytes + offset;
        if (Field(p, kOffMagic) != kChunkMagic || Field(p, kOffKind) != kKindProgramParams ||
            Field(p, kOffFormatVersion) != 1 || Field(p, kOffParamCount) != kNumHostParams)
            return false;
    }
    for (int i = 0; i < present; ++i) {
        const std::size_t offset = kBankProgramsStart + static_cast<std::size_t>(i) * kParamProgramSize;
        const std::uint8_t* p = bytes + offset;
        const std::string name = FileName(p + kOffName);
        plug.ApplyPreset(i);
        int values;
        {
            IMutexLock lock(plug.Mutex());
            values = SetParamsFromFile(plug, p + kProgramParamsStart, size - offset - kProgramParamsStart);
        }
        plug.ModifyCurrentPreset(name.c_str());
        if (values < kNumHostParams)
            break;
    }
    plug.ApplyPreset(current);
    plug.InformHostOfProgramChange();
    return true;
}

} // namespace programfiles

namespace {

// A program or bank file, read whole; false for anything but a regular file
// (a FIFO or device never blocks the caller) and for a file larger than the
// readers take.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out)
{
    if (!path || !path[0])
        return false;
    platform::RegularFileData file = platform::ReadRegularFile(path, programfiles::kMaxFileSize);
    if (!file.ok)
        return false;
    out = std::move(file.bytes);
    return true;
}

// Writes the bytes over the file, whole or not at all.
bool WriteFileReplacing(const char* path, const std::vector<std::uint8_t>& bytes)
{
    return path && path[0] &&
           platform::ReplaceFileContent(path,
                                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

// Files too large for the memory at hand are refused like unreadable ones.

bool Synth::SaveProgramFile(const char* path, int program)
{
    try {
        std::vector<std::uint8_t> image;
        if (!path || !path[0] || !programfiles::BuildProgramImage(*this, image, program))
            return false;
        return WriteFileReplacing(path, image);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool Synth::SaveBankFile(const char* path)
{
    try {
        std::vector<std::uint8_t> image;
        if (!path || !path[0] || !programfiles::BuildBankImage(*this, image))
            return false;
        return WriteFileReplacing(path, image);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool Synth::LoadProgramFile(const char* path)
{
    try {
        std::vector<std::uint8_t> bytes;
        return ReadWholeFile(path, bytes) && programfiles::LoadProgramImage(*this, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool Synth::LoadBankFile(const char* path)
{
    try {
        std::vector<std::uint8_t> bytes;
        return ReadWholeFile(path, bytes) && programfiles::LoadBankImage(*this, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
}
