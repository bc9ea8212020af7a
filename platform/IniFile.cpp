/*
 * Reads INI files into a vector of lines and rewrites them from that vector. Every read goes
 * through ReadRegularFile with a 64 KiB cap, and Split keeps the first line's ending for later
 * writes. Lookups take the first header and then the first key that match without regard to ASCII
 * case. Writers hold one process-wide mutex across load, edit and ReplaceFileContent, so two
 * writers in this process cannot lose each other's change. IniSnapshot keeps the lines of one read
 * for several Get calls, while IniReadString makes a new snapshot on each call.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include "platform/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Serialises read-modify-write cycles of the instances in this process.
std::mutex gWriteMutex;

// Names and values lose surrounding blanks (a line break ends the line).
std::string_view Trim(std::string_view s)
{
    // The set has no '\n' because Split never leaves one inside a line. A stray '\r' is still
    // trimmed.
    return text::Trim(s, " \t\r\v\f");
}

// Section name of a "[name]" line.
bool SectionOf(std::string_view line, std::string_view& name)
{
    // Any trimmed line that starts with '[' counts as a header, even without ']'. In that case
    // find returns npos and the rest of the line becomes the name, so "[ Main " gives "Main".
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    line.remove_prefix(1);
    name = Trim(line.substr(0, line.find(']')));
    return true;
}

// Key of a "key=value" line (a header is never a key line).
bool KeyOf(std::string_view line, std::string_view& key, std::string_view* value = nullptr)
{
    // A header is checked first, so "[a=b]" is a section and never a key.
    std::string_view section;
    if (SectionOf(line, section))
        return false;
    // The line is split at the first '=', so the value may contain more of them: "a = b=c" gives
    // key "a" and value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    if (value)
        *value = Trim(line.substr(eq + 1));
    return true;
}

// Writers treat Missing as an empty file to create. They treat Failed as a refusal, so an
// unreadable file is never overwritten.
enum class ReadResult { Ok, Missing, Failed };

// A settings file holds a few short keys (a few kB at most); a larger one
// (or a FIFO, a device, a link to /dev/zero) is refused without blocking or
// reading it, as an unreadable file is, so that no file stalls the making
// of a plug-in object.
constexpr std::uint64_t kMaxIniBytes = 64 << 10;

ReadResult ReadWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    // ReadRegularFile refuses a file larger than kMaxIniBytes and anything that is not a regular
    // file.
    RegularFileData file = ReadRegularFile(path, kMaxIniBytes);
    if (!file.ok)
        return file.missing ? ReadResult::Missing : ReadResult::Failed;
    out.assign(file.bytes.begin(), file.bytes.end());
    return ReadResult::Ok;
}

// eol is the line ending used for every line when the file is written back.
struct Lines {
    std::vector<std::string> lines;
    std::string eol = "\n";
};

// A final line break adds no empty line: "a\n\nb\n" gives {"a", "", "b"}. Empty text gives no
// lines and keeps eol as "\n".
Lines Split(const std::string& text)
{
    Lines result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Every line loses one trailing '\r'. Only the first line decides whether the file is
        // written back with "\r\n".
        if (!line.empty() && line.back() == '\r') {
            if (result.lines.empty())
                result.eol = "\r\n";
            line.pop_back();
        }
        result.lines.push_back(std::move(line));
        pos = end + 1;
    }
    return result;
}

// Returns lines.size() when no header matches, and callers use that value as "not found". With
// duplicate sections, only the first is ever seen.
std::size_t FindSection(const std::vector<std::string>& lines, std::string_view section)
{
    std::string_view name;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (SectionOf(lines[i], name) && text::EqualsNoCase(name, section))
            return i;
    return lines.size();
}

// The section runs up to the next header of any name, or to the end of the file.
std::size_t SectionEnd(const std::vector<std::string>& lines, std::size_t header)
{
    std::string_view name;
    for (std::size_t i = header + 1; i < lines.size(); ++i)
        if (SectionOf(lines[i], name))
            return i;
    return lines.size();
}

// Writes the lines over the file, whole or not at all.
bool ReplaceFile(const std::string& path, const Lines& content)
{
    // Every line gets eol after it, the last one included, so the written file always ends with a
    // line break.
    std::string data;
    for (const auto& line : content.lines) {
        data += line;
        data += content.eol;
    }
    return ReplaceFileContent(path, data);
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The view needs its explicit length 3, because a plain literal would end at the embedded NUL
    // and leave it out of the set.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

bool ValidSection(std::string_view section)
{
    // A ']' inside the name is refused because SectionOf would cut the name at it when the file is
    // read back.
    return !Trim(section).empty() && !HasLineBreakOrNul(section) && section.find(']') == section.npos;
}

bool ValidKey(std::string_view key)
{
    const auto k = Trim(key);
    // A leading '[' would make the written line read back as a header. An '=' would move the split
    // point.
    return !k.empty() && k.front() != '[' && !HasLineBreakOrNul(k) && k.find('=') == k.npos;
}

// A missing file loads as no lines, so the write creates it. An unreadable or oversized existing
// file makes the write fail.
bool LoadForWrite(const std::string& file, Lines& content)
{
    std::string text;
    const auto result = ReadWholeFile(file, text);
    if (result == ReadResult::Failed)
        return false;
    content = Split(text);
    return true;
}

} // namespace

// Missing and Failed both leave mLines empty, so every Get on this snapshot returns the default.
IniSnapshot::IniSnapshot(const std::string& file)
{
    std::string text;
    if (ReadWholeFile(file, text) == ReadResult::Ok)
        mLines = Split(text).lines;
}

std::string IniSnapshot::Get(std::string_view section, std::string_view key, std::string_view defaultValue,
                             std::size_t bufferChars) const
{
    std::string result(defaultValue);
    // When the section is absent, header and end both equal mLines.size(), and the loop below
    // never runs.
    const auto header = FindSection(mLines, Trim(section));
    const auto end = header < mLines.size() ? SectionEnd(mLines, header) : header;
    std::string_view k, v;
    // Lines before the first header belong to no section and are never searched. Only the first
    // matching key counts.
    for (auto i = header + 1; i < end; ++i) {
        if (KeyOf(mLines[i], k, &v) && text::EqualsNoCase(k, Trim(key))) {
            result.assign(v);
            break;
        }
    }
    // The default value goes through the same cuts as a found one.
    const auto nul = result.find('\0');
    if (nul != std::string::npos)
        result.resize(nul);
    // Examples: bufferChars 0 gives "", and bufferChars 4 with the value "hello" gives "hel".
    const std::size_t limit = bufferChars == 0 ? 0 : bufferChars - 1;
    if (result.size() > limit)
        result.resize(limit);
    return result;
}

std::string IniReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          const std::string& file, std::size_t bufferChars)
{
    return IniSnapshot(file).Get(section, key, defaultValue, bufferChars);
}

bool IniWriteString(std::string_view section, std::string_view key, std::string_view value, const std::string& file)
{
    // The value is checked but not trimmed when written. A read trims it, so surrounding blanks do
    // not survive a round trip.
    if (!ValidSection(section) || !ValidKey(key) || HasLineBreakOrNul(value))
        return false;
    section = Trim(section);
    key = Trim(key);
    std::string line(key);
    line += '=';
    line += value;

    // The lock is taken only after the arguments are validated, and it is held until the file has
    // been replaced.
    std::lock_guard<std::mutex> lock(gWriteMutex);
    Lines content;
    if (!LoadForWrite(file, content))
        return false;
    auto& lines = content.lines;
    const auto header = FindSection(lines, section);
    // A new section goes at the end of the file with the key as its only line.
    if (header == lines.size()) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::move(line));
        return ReplaceFile(file, content);
    }
    const auto end = SectionEnd(lines, header);
    // insertAt follows the last non-blank line of the section. For example, with "[A]", "a=1", ""
    // and "[B]", the new key goes at index 2, ahead of the blank line that separates the sections.
    auto insertAt = header + 1;
    std::string_view k;
    for (auto i = header + 1; i < end; ++i) {
        // An existing key is replaced where it stands, and later duplicates stay untouched.
        if (KeyOf(lines[i], k) && text::EqualsNoCase(k, key)) {
            lines[i] = std::move(line);
            return ReplaceFile(file, content);
        }
        if (!Trim(lines[i]).empty())
            insertAt = i + 1;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
    return ReplaceFile(file, content);
}

bool IniClearSection(std::string_view section, const std::string& file)
{
    if (!ValidSection(section))
        return false;
    section = Trim(section);

    std::lock_guard<std::mutex> lock(gWriteMutex);
    Lines content;
    if (!LoadForWrite(file, content))
        return false;
    auto& lines = content.lines;
    const auto header = FindSection(lines, section);
    // A missing section is created as an empty header at the end of the file.
    if (header == lines.size()) {
        lines.push_back("[" + std::string(section) + "]");
    } else {
        const auto end = SectionEnd(lines, header);
        // Everything between the header and the next header is erased, blank lines included.
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header + 1),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return ReplaceFile(file, content);
}

} // namespace platform
