// A desktop helper program (file chooser, web browser) started with an
// argument vector through posix_spawn, never through a shell, and polled
// without blocking: its standard output is collected until it exits.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class HelperProcess {
public:
    HelperProcess() = default;
    ~HelperProcess(); // stops a running helper
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // The full path of an executable found on PATH, empty when none.
    static std::string FindOnPath(const std::string& name);

    // argv[0] is the program's full path. False when it could not start.
    bool Start(const std::vector<std::string>& argv, bool captureOutput);
    // Reads what the helper wrote; true once it has exited.
    bool Poll();
    bool Running() const { return mPid > 0 && !mExited; }
    int ExitStatus() const { return mStatus; }
    const std::string& Output() const { return mOutput; }
    // Asks a running helper to stop; it is reaped later, never waited for.
    void Stop();
    // Lets a running helper go on by itself (a browser); it is reaped later.
    void Detach();

    // Reaps helpers that were stopped or left running by gone owners.
    static void ReapOrphans();

private:
    pid_t mPid = -1;
    int mPipe = -1;
    bool mExited = false;
    int mStatus = -1;
    std::string mOutput;
};
