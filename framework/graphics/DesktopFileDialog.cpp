/*
 * Builds an argument vector for zenity or kdialog from a file request, runs it as a helper
 * process, and reads the chosen path once the process exits. Start records the request and
 * launches the chooser. Poll is then called until it returns true, after which Path holds an
 * answer checked against the file system.
 */
#include "framework/graphics/DesktopFileDialog.h"

#include <sstream>
#include <sys/stat.h>

namespace gfx {

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // Examples: ("", "a.txt") gives "a.txt", ("/home", "") gives "/home/", ("/home", "/tmp/a")
    // gives "/tmp/a", and ("/home/", "a") gives "/home/a".
    if (folder.empty())
        return name;
    if (name.empty())
        return folder.back() == '/' ? folder : folder + "/";
    if (name.front() == '/')
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> SplitExtensions(const std::string& list)
{
    std::vector<std::string> out;
    std::istringstream in(list);
    std::string e;
    // Splits on whitespace and strips leading dots; ".png ..jpg" gives "png" and "jpg", and a lone
    // "." is dropped.
    while (in >> e) {
        while (!e.empty() && e.front() == '.')
            e.erase(e.begin());
        if (!e.empty())
            out.push_back(e);
    }
    return out;
}

} // namespace gfx

namespace {

std::string Patterns(const std::vector<std::string>& exts)
{
    std::string p;
    for (const std::string& e : exts) {
        std::string upper = e;
        for (char& c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        p += (p.empty() ? "*." : " *.") + e;
        if (upper != e)
            p += " *." + upper;
    }
    return p;
}

std::string StartPath(const FileDialogRequest& r)
{
    std::string start = gfx::JoinPath(r.folder, r.fileName);
    // A path is always one argument; one that starts with "-" could still
    // read as an option to the chooser.
    if (!start.empty() && start.front() == '-')
        start = "./" + start;
    return start;
}

} // namespace

std::vector<std::string> DesktopFileDialog::CommandFor(const std::string& program, const FileDialogRequest& r)
{
    const std::vector<std::string> exts = gfx::SplitExtensions(r.extensions);
    const std::string patterns = Patterns(exts);
    const std::string start = StartPath(r);
    const bool save = r.action == FileDialogRequest::kSave;
    std::vector<std::string> argv{program};
    // The branch is chosen by the program's name suffix, so "/usr/bin/zenity" takes the zenity
    // branch and any other program is given kdialog's arguments.
    if (program.size() >= 6 && program.compare(program.size() - 6, 6, "zenity") == 0) {
        argv.push_back("--file-selection");
        if (save) {
            argv.push_back("--save");
            argv.push_back("--confirm-overwrite");
        }
        if (!r.title.empty())
            argv.push_back("--title=" + r.title);
        if (!start.empty())
            argv.push_back("--filename=" + start);
        if (!patterns.empty()) {
            // zenity's filter form is "name | patterns". Here the patterns serve as both, and a
            // second filter of "*" lets the user see every file.
            argv.push_back("--file-filter=" + patterns + " | " + patterns);
            argv.push_back("--file-filter=* | *");
        }
    } else {
        if (!r.title.empty()) {
            argv.push_back("--title");
            argv.push_back(r.title);
        }
        argv.push_back(save ? "--getsavefilename" : "--getopenfilename");
        // kdialog's start path is positional and always given, and it is the current folder when
        // the request names none.
        argv.push_back(start.empty() ? "." : start);
        if (!patterns.empty())
            argv.push_back(patterns + "|" + patterns);
    }
    return argv;
}

std::vector<std::string> DesktopFileDialog::Command(const FileDialogRequest& request)
{
    for (const char* name : {"zenity", "kdialog"}) {
        const std::string path = HelperProcess::FindOnPath(name);
        if (!path.empty())
            return CommandFor(path, request);
    }
    return {};
}

bool DesktopFileDialog::Start(const FileDialogRequest& request)
{
    mRequest = request;
    mPath.clear();
    const std::vector<std::string> argv = Command(request);
    return !argv.empty() && mProcess.Start(argv, true);
}

bool DesktopFileDialog::Poll()
{
    if (!mProcess.Poll())
        return false;
    mPath.clear();
    // Only an exit status of 0 is read as a choice; cancelling leaves mPath empty.
    if (mProcess.ExitStatus() == 0) {
        std::string out = mProcess.Output();
        const std::size_t nl = out.find('\n');
        // Only the first output line is kept, which also drops the trailing newline.
        if (nl != std::string::npos)
            out.resize(nl);
        // An opened file must be a regular file; a saved one must not be a folder.
        const bool ok = mRequest.action == FileDialogRequest::kOpen ? gfx::IsRegularFile(out)
                                                                    : (!out.empty() && !gfx::IsDirectory(out));
        if (ok)
            mPath = out;
    }
    return true;
}
