/*
 * String helpers for the menus' file dialogs: they clean a proposed file name, split a path at its
 * last separator into folder and extension, append a default extension when a name lacks one, and
 * find the folder of the library holding this code through dladdr.
 */
#include "editor/menus/FileNames.h"

#include <dlfcn.h>

#include <string_view>

namespace editor {

namespace {

std::size_t LastSeparator(const std::string& path)
{
    // Either kind of separator counts; npos when the path has none.
    return path.find_last_of("/\\");
}

} // namespace

std::string ProposedFileName(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            c = '_';
    return out;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t sep = LastSeparator(path);
    if (sep == std::string::npos)
        return std::string();
    // A separator at index 0 keeps the "/" itself, so "/a.fxp" gives "/" rather than an empty
    // folder.
    return sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
}

std::string ExtensionOf(const std::string& path)
{
    const std::size_t sep = LastSeparator(path);
    const std::size_t start = sep == std::string::npos ? 0 : sep + 1;
    const std::size_t dot = path.find_last_of('.');
    // A dot before the file name's start belongs to a folder: "dir.x/file" has sep 5, start 6 and
    // dot 3, so it gives empty.
    if (dot == std::string::npos || dot < start)
        return std::string();
    return path.substr(dot + 1);
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension)
{
    if (path.empty() || extension.empty() || !ExtensionOf(path).empty())
        return path;
    const char last = path.back();
    // A path ending in a separator names a folder, so no extension is added to it.
    if (last == '/' || last == '\\')
        return path;
    return path + "." + extension;
}

std::string PluginFolder()
{
    Dl_info info{};
    // dladdr looks up the shared object that contains this function's own address; a failed lookup
    // or a missing file name gives empty.
    if (!dladdr(reinterpret_cast<void*>(&PluginFolder), &info) || !info.dli_fname)
        return std::string();
    return FolderOf(info.dli_fname);
}

} // namespace editor
