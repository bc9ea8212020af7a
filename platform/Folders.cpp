/*
 * Finds the user's home, data and documents folders from the environment, the password database
 * and the user-dirs.dirs file. It also offers small path helpers built on stat and mkdir. Folder
 * results pass through StripTrailingSlashes, so they end without a slash unless they are the root.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string StripTrailingSlashes(std::string path)
{
    // The root "/" keeps its one slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Value of XDG_DOCUMENTS_DIR in one line of user-dirs.dirs; false when the
// line does not set it in one of the two accepted forms ("$HOME/..." or "/...").
bool ParseDocumentsLine(const std::string& line, const std::string& home, std::string& out)
{
    static const std::string kName = "XDG_DOCUMENTS_DIR";
    std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line.compare(p, kName.size(), kName) != 0)
        return false;
    p = line.find_first_not_of(" \t", p + kName.size());
    if (p == std::string::npos || line[p] != '=')
        return false;
    p = line.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || line[p] != '"')
        return false;
    ++p;
    std::string value;
    // With home /home/u, the line XDG_DOCUMENTS_DIR="$HOME/Docs" yields /home/u/Docs; any other
    // value not starting with a slash is rejected.
    if (line.compare(p, 6, "$HOME/") == 0) {
        value = home + "/";
        p += 6;
    } else if (p >= line.size() || line[p] != '/') {
        return false;
    }
    for (; p < line.size() && line[p] != '"'; ++p) {
        // A backslash keeps the next character as it is, so an escaped quote does not end the
        // value; a missing closing quote takes the rest of the line.
        if (line[p] == '\\' && p + 1 < line.size())
            ++p;
        value += line[p];
    }
    out = StripTrailingSlashes(value);
    return true;
}

} // namespace

std::string HomeFolder()
{
    std::string home = Env("HOME");
    if (!home.empty())
        return StripTrailingSlashes(home);
    // getpwuid_r writes the entry's strings into this buffer; a failure or a missing entry leaves
    // the result empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return StripTrailingSlashes(found->pw_dir);
    return {};
}

std::string LocalAppDataFolder()
{
    const std::string xdg = Env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored.
    if (!xdg.empty() && xdg.front() == '/')
        return StripTrailingSlashes(xdg);
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string DocumentsFolder()
{
    const std::string home = HomeFolder();
    std::string config = Env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, and without a home folder no file is read.
    if (config.empty() || config.front() != '/')
        config = home.empty() ? std::string() : home + "/.config";
    std::string documents;
    if (!config.empty()) {
        std::ifstream in(StripTrailingSlashes(config) + "/user-dirs.dirs");
        std::string line, value;
        while (std::getline(in, line))
            if (ParseDocumentsLine(line, home, value))
                documents = value; // the last setting wins
    }
    // The result is empty when neither a documents setting nor a home folder is found.
    return documents.empty() ? home : documents;
}

bool FolderExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CreateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    // Starting the search at 1 skips a leading slash. For a/b/c the parts are a, a/b, then the
    // whole path via substr(0, npos).
    for (std::size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        const std::string part = path.substr(0, pos);
        ::mkdir(part.c_str(), 0777); // existing or unreachable parts are judged by the final check
        if (pos == std::string::npos)
            break;
    }
    return FolderExists(path);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

void MakeRelativePath(std::string& path, const std::string& folder)
{
    const auto IsSeparator = [](char c) { return c == '/' || c == '\\'; };
    if (folder.empty() || path.size() < folder.size())
        return;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char a = path[i], b = folder[i];
        if (a != b && !(IsSeparator(a) && IsSeparator(b)))
            return;
    }
    std::size_t pos = folder.size();
    if (pos < path.size() && !IsSeparator(folder.back()) && !IsSeparator(path[pos]))
        return;
    while (pos < path.size() && IsSeparator(path[pos]))
        ++pos;
    path.erase(0, pos);
}

} // namespace platform
