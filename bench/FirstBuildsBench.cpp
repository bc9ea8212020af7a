// A program's first build in a process against the builds after it: what a
// program change pays when nothing was built before it. For each factory
// program, at 48 and 96 kHz, several fresh processes (this program run again)
// each make a plug-in object as a host does (its constructor applies program
// 0), then build the program as the program-change worker does, on a thread
// of its own, installing each build and freeing the replaced patch on that
// thread: the first build, then kLaterBuilds more.
//
// Per program: the first build's time (median and slowest over the
// processes), the second's (built while the first is live, it too needs
// memory the process never had), the later builds' (median and slowest over
// them all), the building thread's own time and the pages each first touched
// (medians); then for each the median over the programs and the slowest
// program; the plug-in object's making and the library's load.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/Bench.h"
#include "bench/ProgramBuilds.h"
#include "bench/Stats.h"
#include "core/Tarnvale.h"
#include "platform/Text.h"

extern char** environ;

namespace {

using namespace bench;

constexpr const char* kSection = "firstbuild";
// Set in a fresh process's environment: "<program> <rate>", or "load".
constexpr const char* kChildVariable = "TV_FIRST_BUILD";
constexpr const char* kResultTag = "first-build-result";
constexpr int kProcesses = 5;
constexpr int kLaterBuilds = 8;
constexpr int kLoads = 5;
constexpr int kFrames = 256;
constexpr double kGoalMs = 20.0;

// In the fresh process: the plug-in object, then the program's builds.
void RunChildBuilds(int program, double rate)
{
    const Clock::time_point made = Clock::now();
    std::unique_ptr<Tarnvale> plug = MakePlug(rate, kFrames);
    const double makeMs = Ms(Clock::now() - made);
    const PatchSnapshot snapshot = plug->Snapshot();
    JobThread worker;
    std::vector<BuildTimes> builds;
    for (int i = 0; i <= kLaterBuilds; ++i) {
        BuildTimes b;
        std::unique_ptr<Patch> patch;
        worker.Start([&] { patch = TimedBuild(*plug, program, snapshot, b); });
        worker.Wait();
        if (!patch || !plug->InstallPatch(patch))
            return;
        worker.Start([&] { patch.reset(); }); // the replaced patch
        worker.Wait();
        builds.push_back(b);
    }
    std::printf("%s %s", kResultTag, Fixed(makeMs, 3).c_str());
    for (const BuildTimes& b : builds)
        std::printf(" %s %s %ld", Fixed(b.ms, 3).c_str(), Fixed(b.cpuMs, 3).c_str(), b.faults);
    std::printf("\n");
}

// In the fresh process: the built plug-in library loaded, as a host loads it.
void RunChildLoad()
{
    const Clock::time_point start = Clock::now();
    void* library = dlopen(TV_BENCH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    const double ms = Ms(Clock::now() - start);
    if (library)
        std::printf("%s %s\n", kResultTag, Fixed(ms, 3).c_str());
}

// Runs this program afresh with the variable set and returns the numbers of
// its result line (empty when it gave none).
std::vector<double> RunFresh(const std::string& job)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kChildVariable, std::strlen(kChildVariable)) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=" + job);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = "tarnvale-bench", arg1 = "1", arg2 = kSection;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string out;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        out.append(chunk, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<double> numbers;
    const std::size_t at = out.find(kResultTag);
    if (at == std::string::npos)
        return numbers;
    const std::string line = out.substr(at + std::strlen(kResultTag), out.find('\n', at) - at);
    const char* p = line.c_str();
    for (char* end = nullptr;; p = end) {
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        numbers.push_back(v);
    }
    return numbers;
}

// A program's builds of one rank in their processes: the first, the second
// (made while the first is live, so it too needs memory the process never
// had) or the later ones.
struct Series {
    std::vector<double> ms, cpuMs, faults;
    double Slowest() const { return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()); }
};
enum Rank { kFirst, kSecond, kLater, kRanks };
constexpr const char* kRankNames[kRanks] = {"first", "second", "later"};

struct ProgramFigures {
    Series series[kRanks];
    std::vector<double> make;
};

// The median over the programs, the slowest program (by its median) and the
// slowest single build, of one rank.
void PrintRank(const std::vector<ProgramFigures>& all, const std::vector<std::string>& names, Rank rank)
{
    std::vector<double> medians;
    int slowest = -1, worst = -1, over = 0;
    for (int p = 0; p < static_cast<int>(all.size()); ++p) {
        const Series& s = all[static_cast<std::size_t>(p)].series[rank];
        if (s.ms.empty())
            continue;
        medians.push_back(Median(s.ms));
        if (slowest < 0 || Median(s.ms) > Median(all[static_cast<std::size_t>(slowest)].series[rank].ms))
            slowest = p;
        if (worst < 0 || s.Slowest() > all[static_cast<std::size_t>(worst)].series[rank].Slowest())
            worst = p;
        over += Median(s.ms) >= kGoalMs ? 1 : 0;
    }
    if (medians.empty())
        return;
    const Series& slow = all[static_cast<std::size_t>(slowest)].series[rank];
    const Series& bad = all[static_cast<std::size_t>(worst)].series[rank];
    std::printf("  %s builds: median over programs %s ms; slowest (median) %s ms: %d %s; slowest single %s ms: %d %s; "
                "%d programs at %.0f ms or more (median)\n",
                kRankNames[rank], Fixed(Median(medians), 2).c_str(), Fixed(Median(slow.ms), 2).c_str(), slowest,
                names[static_cast<std::size_t>(slowest)].c_str(), Fixed(bad.Slowest(), 2).c_str(), worst,
                names[static_cast<std::size_t>(worst)].c_str(), over, kGoalMs);
}

void PrintRate(double rate, const std::vector<std::string>& names)
{
    const int programs = static_cast<int>(names.size());
    std::vector<ProgramFigures> all(static_cast<std::size_t>(programs));
    // Round by round over the programs, so that a busy spell of the machine
    // falls on several programs once rather than on one program's every run.
    for (int round = 0; round < kProcesses; ++round)
        for (int p = 0; p < programs; ++p) {
            const std::vector<double> n = RunFresh(std::to_string(p) + " " + text::Fixed(rate, 0));
            ProgramFigures& f = all[static_cast<std::size_t>(p)];
            if (!n.empty())
                f.make.push_back(n[0]);
            for (std::size_t i = 1, b = 0; i + 2 < n.size(); i += 3, ++b) {
                Series& s = f.series[std::min<std::size_t>(b, kLater)];
                s.ms.push_back(n[i]);
                s.cpuMs.push_back(n[i + 1]);
                s.faults.push_back(n[i + 2]);
            }
        }
    std::printf(
        "-- %.0f Hz, %d fresh processes a program, %d builds in each. ms of the first, the second and the\n"
        "   later builds (median, slowest); the building thread's own ms, the kernel's for it included, and the\n"
        "   pages it first touched (medians: first, second, later)\n",
        rate, kProcesses, kLaterBuilds + 1);
    std::vector<double> make;
    for (int p = 0; p < programs; ++p) {
        const ProgramFigures& f = all[static_cast<std::size_t>(p)];
        std::printf("  %2d %-26s", p, names[static_cast<std::size_t>(p)].c_str());
        for (const Series& s : f.series)
            std::printf(" %7s %7s  ", Fixed(Median(s.ms), 2).c_str(), Fixed(s.Slowest(), 2).c_str());
        for (const Series& s : f.series)
            std::printf(" %6s", Fixed(Median(s.cpuMs), 2).c_str());
        std::printf("  ");
        for (const Series& s : f.series)
            std::printf(" %5s", Fixed(Median(s.faults), 0).c_str());
        std::printf("\n");
        make.insert(make.end(), f.make.begin(), f.make.end());
    }
    for (int r = 0; r < kRanks; ++r)
        PrintRank(all, names, static_cast<Rank>(r));
    if (!make.empty())
        std::printf("  the plug-in object made (program 0 applied) in %s ms (median), %s ms (slowest)\n",
                    Fixed(Median(make), 2).c_str(), Fixed(*std::max_element(make.begin(), make.end()), 2).c_str());
}

void PrintFirstBuildFigures(const BenchContext&)
{
    if (const char* job = std::getenv(kChildVariable)) {
        int program = 0;
        double rate = 0.0;
        if (std::strcmp(job, "load") == 0)
            RunChildLoad();
        else if (std::sscanf(job, "%d %lf", &program, &rate) == 2)
            RunChildBuilds(program, rate);
        return;
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::vector<std::string> names;
    {
        std::unique_ptr<Tarnvale> plug = MakePlug();
        for (int p = 0; p < kNumPrograms; ++p)
            names.emplace_back(plug->GetPresetName(p));
    }
    std::vector<double> loads;
    for (int i = 0; i < kLoads; ++i) {
        const std::vector<double> n = RunFresh("load");
        if (!n.empty())
            loads.push_back(n[0]);
    }
    if (!loads.empty())
        std::printf("the plug-in library loaded in a fresh process in %s ms (median), %s ms (slowest)\n",
                    Fixed(Median(loads), 2).c_str(), Fixed(*std::max_element(loads.begin(), loads.end()), 2).c_str());
    for (double rate : {48000.0, 96000.0})
        PrintRate(rate, names);
}

} // namespace

TV_BENCH_SECTION(96, kSection, PrintFirstBuildFigures);
