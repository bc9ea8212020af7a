/*
 * Tests the helper-process launcher and the desktop file dialog built on it, on a POSIX system.
 * The HelperProcess tests start real programs found on PATH, poll them through WaitFor until they
 * exit, and check the captured output, the exit status and the signal state the child inherits.
 * The DesktopFileDialog tests check the argument lists built for zenity and kdialog and the
 * joining of folder and name. They also check which answers come from a fake zenity script placed
 * first on PATH. PathFolder and RelativePathEntriesAreNotSearched change the process's PATH, and
 * the second also changes the working directory, so each puts them back before it finishes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "framework/graphics/DesktopFileDialog.h"
#include "framework/graphics/HelperProcess.h"

namespace {

namespace fs = std::filesystem;

// Calls done up to 400 times with a 5 ms sleep between calls, so it gives up after roughly two
// seconds plus the time the calls take. It returns whether done ever returned true.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 400; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A folder put in front of PATH for the test's life.
class PathFolder {
public:
    // The folder name carries the process id, so separate test processes get separate folders; the
    // destructor removes the folder and everything in it.
    PathFolder() : dir(fs::temp_directory_path() / ("tv_path_" + std::to_string(getpid())))
    {
        fs::create_directories(dir);
        // Keeps the old PATH, or an empty string when it is unset, for the destructor to put back.
        old = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The folder goes first, so a script added here hides any program of the same name further
        // along PATH.
        setenv("PATH", (dir.string() + ":" + old).c_str(), 1);
    }
    ~PathFolder()
    {
        setenv("PATH", old.c_str(), 1);
        fs::remove_all(dir);
    }
    void AddScript(const std::string& name, const std::string& body)
    {
        const fs::path p = dir / name;
        // The temporary stream is flushed and closed at the end of this statement, before the
        // permissions are changed.
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        // owner_all gives the owner read, write and execute, which is enough for the script to
        // run.
        fs::permissions(p, fs::perms::owner_all);
    }
    fs::path dir;
    std::string old;
};

TEST(HelperProcess, ArgumentsReachTheProgramUntouchedByAnyShell)
{
    // FindOnPath turns a bare name into a full path, and Start accepts only full paths, as the
    // relative case further down shows.
    const std::string echo = HelperProcess::FindOnPath("echo");
    ASSERT_FALSE(echo.empty());
    HelperProcess p;
    // Each argument holds characters that a shell would split, substitute, expand or unquote.
    // Because echo prints them exactly as given, no shell stands between Start and the program.
    ASSERT_TRUE(p.Start({echo, "a b", "$(id)", "*", "'q'"}, true));
    // Poll returns true once the child has finished, and WaitFor bounds the wait.
    ASSERT_TRUE(WaitFor([&] { return p.Poll(); }));
    EXPECT_EQ(p.ExitStatus(), 0);
    // echo joins its arguments with single spaces and adds a newline at the end.
    EXPECT_EQ(p.Output(), "a b $(id) * 'q'\n");

    EXPECT_FALSE(p.Start({"relative/prog"}, true)); // only full paths
    EXPECT_TRUE(HelperProcess::FindOnPath("no-such-program-here").empty());
    // A name with a path part yields nothing, even one that could resolve from a PATH folder.
    EXPECT_TRUE(HelperProcess::FindOnPath("../echo").empty());
}

TEST(HelperProcess, StartsWithNoSignalBlockedOrIgnored)
{
    const std::string cat = HelperProcess::FindOnPath("cat");
    ASSERT_FALSE(cat.empty());
    // What a host's thread may do; the helper must not inherit it.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t oldMask;
    // Blocks SIGTERM on this thread and ignores SIGPIPE for the whole process, so the child's
    // status shows whether Start resets both.
    pthread_sigmask(SIG_BLOCK, &term, &oldMask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldPipe {};
    sigaction(SIGPIPE, &ignore, &oldPipe);

    HelperProcess p;
    // cat prints its own /proc status, which lists the blocked and ignored signal sets as
    // hexadecimal masks.
    const bool started = p.Start({cat, "/proc/self/status"}, true);
    // Both are restored before any assertion, so a failing Start cannot leave the test process
    // with the changed signal state.
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WaitFor([&] { return p.Poll(); }));
    for (const char* field : {"SigBlk:", "SigIgn:"}) {
        // find locates the field name, and stoull then reads the hexadecimal mask after it,
        // skipping the tab in between. For example, a SigIgn of 0000000180000000 (signals 32 and
        // 33) masked with 0x7FFFFFFF gives zero.
        const std::size_t at = p.Output().find(field);
        ASSERT_NE(at, std::string::npos) << field;
        // Signals 1 to 31; posix_spawn itself leaves glibc's internal 32 and 33 ignored.
        EXPECT_EQ(std::stoull(p.Output().substr(at + std::strlen(field)), nullptr, 16) & 0x7FFFFFFFu, 0u) << field;
    }
}

TEST(HelperProcess, RelativePathEntriesAreNotSearched)
{
    const std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path cwd = fs::current_path();
    // The program sits in dir/bin and the working directory moves to dir. A PATH of "bin", an
    // empty entry and "." would then each resolve relative to dir, and FindOnPath must refuse all
    // three.
    const fs::path dir = fs::temp_directory_path() / ("tv_rel_" + std::to_string(getpid()));
    fs::create_directories(dir / "bin");
    std::ofstream(dir / "bin" / "tvhelper") << "#!/bin/sh\n";
    fs::permissions(dir / "bin" / "tvhelper", fs::perms::owner_all);
    fs::current_path(dir);
    setenv("PATH", "bin::.", 1);
    EXPECT_TRUE(HelperProcess::FindOnPath("tvhelper").empty());
    // EXPECT rather than ASSERT above means a failure cannot skip restoring PATH and the working
    // directory.
    setenv("PATH", old.c_str(), 1);
    fs::current_path(cwd);
    fs::remove_all(dir);
}

TEST(DesktopFileDialog, CommandsKeepEveryPathOneArgument)
{
    FileDialogRequest r;
    r.action = FileDialogRequest::kSave;
    r.folder = "/home/u/My Banks";
    r.fileName = "-a b.fxb";
    r.extensions = "fxb";
    r.title = "Save Bank";
    // The whole path goes into one --filename= argument, so the space and the leading dash stay
    // inside it. Each extension gets a lower-case and an upper-case pattern, followed by a
    // catch-all filter.
    const auto z = DesktopFileDialog::CommandFor("/usr/bin/zenity", r);
    EXPECT_EQ(z, (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--save", "--confirm-overwrite",
                                           "--title=Save Bank", "--filename=/home/u/My Banks/-a b.fxb",
                                           "--file-filter=*.fxb *.FXB | *.fxb *.FXB", "--file-filter=* | *"}));
    r.action = FileDialogRequest::kOpen;
    r.folder = "";
    r.extensions = "tun scl kbm";
    // With an empty folder the name gets a ./ prefix for kdialog. The title comes from the earlier
    // save request because r is reused.
    const auto k = DesktopFileDialog::CommandFor("/usr/bin/kdialog", r);
    EXPECT_EQ(k,
              (std::vector<std::string>{"/usr/bin/kdialog", "--title", "Save Bank", "--getopenfilename", "./-a b.fxb",
                                        "*.tun *.TUN *.scl *.SCL *.kbm *.KBM|*.tun *.TUN *.scl *.SCL *.kbm *.KBM"}));

    struct Join {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // JoinPath adds a slash only when the folder lacks one, keeps an absolute name as it is, and
    // returns the name alone for an empty folder. An empty name yields the folder with a trailing
    // slash.
    for (Join j : {Join{"", "a.fxp", "a.fxp"}, Join{"/x", "a.fxp", "/x/a.fxp"}, Join{"/x/", "a.fxp", "/x/a.fxp"},
                   Join{"/x", "/abs/a.fxp", "/abs/a.fxp"}, Join{"/x", "", "/x/"}})
        EXPECT_EQ(gfx::JoinPath(j.folder, j.name), j.joined);
}

TEST(DesktopFileDialog, OpensOnlyRegularFilesAndPollsWithoutBlocking)
{
    PathFolder path;
    const fs::path file = path.dir / "bank.fxb";
    std::ofstream(file) << "x";
    struct Case {
        std::string script;
        FileDialogRequest::Action action;
        std::string expected;
    };
    const std::string f = file.string();
    const std::string d = path.dir.string();
    // Open accepts only an existing regular file, not a folder or a missing file. Save accepts a
    // new file path but not a folder. A failing exit gives no path. The delayed case checks that
    // Poll keeps returning while the script sleeps.
    for (const Case& c :
         {Case{"echo " + f, FileDialogRequest::kOpen, f}, Case{"echo " + d, FileDialogRequest::kOpen, ""},
          Case{"echo " + d + "/missing.fxb", FileDialogRequest::kOpen, ""},
          Case{"echo " + d + "/new.fxb", FileDialogRequest::kSave, d + "/new.fxb"},
          Case{"echo " + d, FileDialogRequest::kSave, ""}, Case{"exit 1", FileDialogRequest::kOpen, ""},
          Case{"sleep 0.2; echo " + f, FileDialogRequest::kOpen, f}}) {
        // AddScript overwrites the previous case's script, and a fresh dialog is made for each
        // case.
        path.AddScript("zenity", c.script);
        DesktopFileDialog dlg;
        FileDialogRequest req;
        req.action = c.action;
        ASSERT_TRUE(dlg.Start(req)) << c.script;
        ASSERT_TRUE(WaitFor([&] { return dlg.Poll(); })) << c.script;
        EXPECT_EQ(dlg.Path(), c.expected) << c.script;
    }
}

} // namespace
