#include "platform/IniFile.h"

#include "framework/Text.h"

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

std::string_view Trim(std::string_view s)
{
    const std::string_view blanks = " \t\r\v\f";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Section name of a "[name]" line.
bool SectionOf(std::string_view line, std::string_view& name)
{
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
    std::string_view section;
    if (SectionOf(line, section))
        return false;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    if (value)
        *value = Trim(line.substr(eq + 1));
    return true;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

struct Lines {
    std::vector<std::string> lines;
    std::string eol = "\n";
};

Lines Split(const std::string& text)
{
    Lines result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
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

std::size_t FindSection(const std::vector<std::string>& lines, std::string_view section)
{
    std::string_view name;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (SectionOf(lines[i], name) && text::EqualsNoCase(name, section))
            return i;
    return lines.size();
}

std::size_t SectionEnd(const std::vector<std::string>& lines, std::size_t header)
{
    std::string_view name;
    for (std::size_t i = header + 1; i < lines.size(); ++i)
        if (SectionOf(lines[i], name))
            return i;
    return lines.size();
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the lines to a temporary file beside path and renames it over path.
bool ReplaceFile(const std::string& path, const Lines& content)
{
    std::string data;
    for (const auto& line : content.lines) {
        data += line;
        data += content.eol;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    struct stat old {};
    bool ok = WriteAll(fd, data);
    if (ok && ::stat(path.c_str(), &old) == 0)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

bool ValidSection(std::string_view section)
{
    return !Trim(section).empty() && !HasLineBreakOrNul(section) && section.find(']') == section.npos;
}

bool ValidKey(std::string_view key)
{
    const auto k = Trim(key);
    return !k.empty() && k.front() != '[' && !HasLineBreakOrNul(k) && k.find('=') == k.npos;
}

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

std::string IniReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          const std::string& file, std::size_t bufferChars)
{
    std::string result(defaultValue);
    std::string text;
    if (ReadWholeFile(file, text) == ReadResult::Ok) {
        const Lines content = Split(text);
        const auto& lines = content.lines;
        const auto header = FindSection(lines, Trim(section));
        const auto end = header < lines.size() ? SectionEnd(lines, header) : header;
        std::string_view k, v;
        for (auto i = header + 1; i < end; ++i) {
            if (KeyOf(lines[i], k, &v) && text::EqualsNoCase(k, Trim(key))) {
                result.assign(v);
                break;
            }
        }
    }
    const auto nul = result.find('\0');
    if (nul != std::string::npos)
        result.resize(nul);
    const std::size_t limit = bufferChars == 0 ? 0 : bufferChars - 1;
    if (result.size() > limit)
        result.resize(limit);
    return result;
}

bool IniWriteString(std::string_view section, std::string_view key, std::string_view value, const std::string& file)
{
    if (!ValidSection(section) || !ValidKey(key) || HasLineBreakOrNul(value))
        return false;
    section = Trim(section);
    key = Trim(key);
    std::string line(key);
    line += '=';
    line += value;

    std::lock_guard<std::mutex> lock(gWriteMutex);
    Lines content;
    if (!LoadForWrite(file, content))
        return false;
    auto& lines = content.lines;
    const auto header = FindSection(lines, section);
    if (header == lines.size()) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::move(line));
        return ReplaceFile(file, content);
    }
    const auto end = SectionEnd(lines, header);
    auto insertAt = header + 1;
    std::string_view k;
    for (auto i = header + 1; i < end; ++i) {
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
    if (header == lines.size()) {
        lines.push_back("[" + std::string(section) + "]");
    } else {
        const auto end = SectionEnd(lines, header);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header + 1),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return ReplaceFile(file, content);
}

} // namespace platform
