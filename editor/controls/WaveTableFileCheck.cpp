/*
 * Judges a chosen wave-table file by its lowercased extension. A ".wav" is judged by the frame
 * count from the caller's reader. A ".syx" is read in full, up to a size cap, and checked for size
 * and header bytes. Any other extension is accepted. The verdict's text describes how the file
 * will be treated.
 */
#include "editor/controls/WaveTableFileCheck.h"

#include <cctype>
#include <string>

#include "platform/RegularFile.h"

namespace editor {

namespace {

constexpr std::uint32_t kTableFrames = 2048;
constexpr std::uint32_t kMaxTables = 64;
constexpr std::size_t kSysExTableBytes = 410;
// A dump larger than this is no wave-table dump (it is not read).
constexpr std::uint64_t kMaxSysExBytes = 16u << 20;

std::string LowerExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    // A dot followed by a separator belongs to a folder name, so "dir.x/file" has no extension.
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos)
        return {};
    std::string e = path.substr(dot);
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

std::string Invalid(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    return "Invalid file format! Cannot load\n\"" + name + "\".";
}

bool IsWaveTableDump(const std::string& path)
{
    const platform::RegularFileData f = platform::ReadRegularFile(path, kMaxSysExBytes);
    // A failed read counts as size 0 and is rejected.
    const std::size_t size = f.ok ? f.bytes.size() : 0;
    // The size must be a whole number of 410-byte tables, so 820 bytes passes and 409 or 500
    // fails.
    if (size < kSysExTableBytes || size % kSysExTableBytes != 0)
        return false;
    const auto& b = f.bytes;
    // Byte 3 is not checked.
    return b[0] == 0xF0 && b[1] == 0x3E && b[2] == 0x13 && b[4] == 0x12;
}

} // namespace

WaveTableVerdict CheckWaveTableFile(const std::string& path, std::uint32_t (*frames)(const std::string&))
{
    WaveTableVerdict v;
    // An empty path gives show and accept both false, so no box is shown.
    if (path.empty())
        return v;
    v.show = true;
    const std::string ext = LowerExtension(path);
    if (ext == ".wav") {
        const std::uint32_t f = frames ? frames(path) : 0;
        if (f == 0) {
            v.text = Invalid(path);
            return v;
        }
        v.accept = true;
        // A file of up to 2048 frames, such as 600, is treated as a single cycle.
        if (f <= kTableFrames) {
            v.text = "This is a single cycle waveform file\nwith " + std::to_string(f) + " samples.";
        } else if (f % kTableFrames == 0) {
            v.text = "This is assumed to be a wave table file\nwith " + std::to_string(f / kTableFrames) +
                     " tables of " + std::to_string(kTableFrames) + " samples.";
        } else {
            // Other counts are truncated to whole tables: 5000 frames give 2 tables. From 133120
            // frames up, the count is capped at 64.
            const std::uint32_t tables = f < kMaxTables * kTableFrames + kTableFrames ? f / kTableFrames : kMaxTables;
            v.text = "This file does not have the correct Tarnvale wave table format.\nHowever, it is treated as a "
                     "wave table with " +
                     std::to_string(tables) + " tables of " + std::to_string(kTableFrames) + " samples.";
        }
    } else if (ext == ".syx") {
        v.accept = IsWaveTableDump(path);
        v.text = v.accept ? "This is assumed to be a Blofield\nwave table file with 64 wave tables." : Invalid(path);
    } else {
        // The info box still opens here, with empty text.
        v.accept = true;
    }
    return v;
}

} // namespace editor
