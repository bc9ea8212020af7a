/*
 * Runs a helper program by absolute path through posix_spawn and watches it without blocking.
 * Start points the child's stdin and stderr at /dev/null, and its stdout at /dev/null or at a
 * non-blocking pipe. Poll drains that pipe into mOutput and asks waitpid with WNOHANG whether the
 * child has ended, keeping its exit code. Stop and Detach hand a still-running child to a
 * process-wide pid list guarded by a mutex. ReapOrphans later collects those pids with
 * non-blocking waits, and every Stop calls it.
 */
#include "framework/graphics/HelperProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Shared by every HelperProcess, so each access to gOrphans holds this mutex.
std::mutex gOrphanMutex;
std::vector<pid_t> gOrphans;

void AddOrphan(pid_t pid)
{
    std::lock_guard lock(gOrphanMutex);
    gOrphans.push_back(pid);
}

} // namespace

HelperProcess::~HelperProcess()
{
    Stop();
}

// Splits PATH on ':' and tries the entries in order. The first regular file the caller may execute
// wins. For PATH "/usr/bin::/bin", the empty middle entry is skipped, so /usr/bin/name is tried
// and then /bin/name. An empty name or one containing '/' is never resolved.
std::string HelperProcess::FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos)
        return std::string();
    std::string dirs(path);
    std::size_t start = 0;
    // The loop runs while start <= size, so the entry after the last ':' is still read. Setting
    // start = end + 1 then passes size and ends the loop.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // Only absolute folders: an empty or relative PATH entry would pick a
        // program from wherever the host was started.
        if (!dir.empty() && dir[0] == '/') {
            const std::string full = dir + "/" + name;
            struct stat st {};
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
                return full;
        }
        start = end + 1;
    }
    return std::string();
}

// Stop runs first, so a second Start never leaves the earlier child unwatched. The old output and
// status are reset even when this start fails.
bool HelperProcess::Start(const std::vector<std::string>& argv, bool captureOutput)
{
    Stop();
    mOutput.clear();
    mExited = false;
    mStatus = -1;
    // posix_spawn does no PATH lookup, so argv[0] must already be absolute, for example a result
    // of FindOnPath.
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
        return false;
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of other children. The dup2 action below gives this child
    // its own descriptor 1 without that flag.
    if (captureOutput && pipe2(fds, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The host's descriptors stay with the host.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The helper starts with no signal blocked or ignored, whatever the
    // host's thread blocks or ignores: a blocked SIGTERM would outlive Stop.
    posix_spawnattr_t attrs;
    posix_spawnattr_init(&attrs);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attrs, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attrs, &signals);
    posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attrs, args.data(), environ);
    posix_spawnattr_destroy(&attrs);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed whether or not the spawn worked. Without this, the read end
    // would never reach end of file after the child exits.
    if (captureOutput)
        close(fds[1]);
    if (rc != 0) {
        if (captureOutput)
            close(fds[0]);
        return false;
    }
    mPid = pid;
    if (captureOutput) {
        mPipe = fds[0];
        fcntl(mPipe, F_SETFL, fcntl(mPipe, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

bool HelperProcess::Poll()
{
    if (mPid <= 0)
        return true;
    if (mExited)
        return true;
    if (mPipe >= 0) {
        char buf[4096];
        for (;;) {
            // Each read takes at most 4096 bytes. The 65536 check comes before the append, so
            // mOutput can grow to 65535 + 4096 bytes.
            const ssize_t n = read(mPipe, buf, sizeof(buf));
            if (n > 0) {
                // A file name is short; anything beyond a sane bound is dropped.
                if (mOutput.size() < 65536)
                    mOutput.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            // EAGAIN ends this round with the pipe still open. End of file or any other error
            // closes it, and EINTR retries.
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(mPipe);
                mPipe = -1;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    int status = 0;
    const pid_t r = waitpid(mPid, &status, WNOHANG);
    // ECHILD means the pid can no longer be waited on, so the child counts as ended with status
    // -1.
    if (r == mPid || (r < 0 && errno == ECHILD)) {
        mExited = true;
        // Only a normal exit gives a status; a child ended by a signal gives -1.
        mStatus = (r == mPid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
        if (mPipe >= 0) {
            // Whatever is left in the pipe is there already.
            char buf[4096];
            ssize_t n;
            while ((n = read(mPipe, buf, sizeof(buf))) > 0)
                if (mOutput.size() < 65536)
                    mOutput.append(buf, static_cast<std::size_t>(n));
            close(mPipe);
            mPipe = -1;
        }
        mPid = -1;
        return true;
    }
    return false;
}

void HelperProcess::Stop()
{
    if (mPipe >= 0) {
        close(mPipe);
        mPipe = -1;
    }
    if (mPid > 0 && !mExited) {
        kill(mPid, SIGTERM);
        int status = 0;
        // This is one non-blocking wait, and a child rarely exits this soon after SIGTERM. It
        // therefore usually goes on the orphan list rather than being waited for.
        if (waitpid(mPid, &status, WNOHANG) != mPid)
            AddOrphan(mPid);
    }
    mPid = -1;
    ReapOrphans();
}

void HelperProcess::Detach()
{
    if (mPipe >= 0) {
        close(mPipe);
        mPipe = -1;
    }
    // No signal is sent: the child keeps running, and ReapOrphans collects it once it exits.
    if (mPid > 0 && !mExited)
        AddOrphan(mPid);
    mPid = -1;
}

void HelperProcess::ReapOrphans()
{
    std::lock_guard lock(gOrphanMutex);
    for (auto it = gOrphans.begin(); it != gOrphans.end();) {
        int status = 0;
        const pid_t r = waitpid(*it, &status, WNOHANG);
        // A reaped pid, or one that is no longer a child, leaves the list. A pid that is still
        // running stays for the next call.
        if (r == *it || (r < 0 && errno == ECHILD))
            it = gOrphans.erase(it);
        else
            ++it;
    }
}
