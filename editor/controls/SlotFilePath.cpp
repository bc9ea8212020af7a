#include "editor/controls/SlotFilePath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace editor {

namespace {

bool IsRegular(const std::string& path)
{
    std::error_code ec;
    // The error_code overload makes any file system failure count as "not a regular file" instead
    // of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::string ShownFileName(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension is cut off, so "a.b.wav" shows as "a.b".
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string NativeSlotPath(const std::string& path)
{
    // A path that starts with "/" is absolute and is returned without changing any backslash.
    if (!path.empty() && path[0] == '/')
        return path;
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string ResolveSlotPath(const std::string& path, const std::string& wavFolder)
{
    if (path.empty() || IsRegular(path))
        return path;
    const std::string native = NativeSlotPath(path);
    if (IsRegular(native))
        return native;
    // The path is not empty at this point, so native[0] exists. Absolute names are never joined to
    // the folder.
    if (wavFolder.empty() || native[0] == '/')
        return path;
    // For example, the folder "/w" and the name "a\b.wav" give "/w/a/b.wav"; only one "/" is added
    // between them.
    const std::string joined = wavFolder.back() == '/' ? wavFolder + native : wavFolder + "/" + native;
    return IsRegular(joined) ? joined : path;
}

} // namespace editor
