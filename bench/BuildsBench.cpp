// The time a MIDI program change waits for its patch: each factory program's
// build as the program-change worker makes it (the stored state read, then
// the patch built), at 48 and 96 kHz (delay lines scale with the rate).
//
// Changes go through the factory programs in a new order each round, as the
// worker meets them: on a thread of its own (with its own heap arena), each
// program built while the one before it is live; the replaced patch is freed
// on that thread while the new one plays eight notes on this one. Per
// program: the build's median and worst time, the memory the patch takes,
// the pages the build touches first (fresh from the system; on a virtual
// machine each costs tens of microseconds); the pages the audio thread touches
// first in the half second of playing after, and that half second's processing
// time. Then the median over the programs, the slowest, and what the slowest
// programs' slots take.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "bench/Bench.h"
#include "bench/ProgramBuilds.h"
#include "bench/Stats.h"
#include "core/ModuleCatalog.h"
#include "dsp/BlockPool.h"
#include "core/Patch.h"
#include "core/ProgramState.h"
#include "core/Tarnvale.h"
#include "framework/vst/SendNoteOn.h"

namespace {

using namespace bench;

constexpr int kRounds = 9;
constexpr int kSlowestShown = 4;
constexpr int kFrames = 256;
constexpr double kPlaySeconds = 0.5;
constexpr int kNotes[] = {48, 52, 55, 59, 60, 64, 67, 71};

// The process's mapped and resident sizes in pages (/proc/self/statm).
std::pair<long, long> ProcessPages()
{
    long size = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            size = resident = 0;
        std::fclose(f);
    }
    return {size, resident};
}

double PagesMiB(long pages)
{
    return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Memory taken so far: the heap's allocations and the process's mappings.
double TakenMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks) / (1024.0 * 1024.0) + PagesMiB(ProcessPages().first);
}

struct Change {
    double buildMs = 0.0;
    double mib = 0.0;     // the patch's memory
    long buildFaults = 0; // pages the build touched first
    long playFaults = 0;  // pages the audio thread touched first while it played
    double playMs = 0.0;  // processing the half second
};

// Eight notes for half a second on the live patch: the audio thread's first
// touches and its time.
void Play(Tarnvale& plug, Change& c)
{
    ProcessCall process(plug.GetEffect(), kFrames);
    for (int key : kNotes)
        vst::SendNoteOn(plug.GetEffect(), key);
    const long calls = static_cast<long>(kPlaySeconds * plug.GetSampleRate()) / kFrames;
    const long faults = ThreadFaults();
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < calls; ++i)
        process();
    c.playMs = Ms(Clock::now() - start);
    c.playFaults = ThreadFaults() - faults;
    plug.AllNotesOff();
}

// Every round changes to each program once, in a new order; round 0 warms
// the shared tables and the heaps.
std::vector<std::vector<Change>> MeasureChanges(Tarnvale& plug)
{
    const PatchSnapshot snapshot = plug.Snapshot();
    std::vector<std::vector<Change>> changes(kNumPrograms);
    std::vector<int> order(kNumPrograms);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(1);
    JobThread worker;
    for (int round = 0; round <= kRounds; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        for (int p : order) {
            Change c;
            std::unique_ptr<Patch> patch;
            worker.Start([&] {
                const double before = TakenMiB();
                BuildTimes times;
                patch = TimedBuild(plug, p, snapshot, times);
                c.buildMs = times.ms;
                c.buildFaults = times.faults;
                c.mib = TakenMiB() - before;
            });
            worker.Wait();
            if (!patch || !plug.InstallPatch(patch))
                continue;
            worker.Start([&] { patch.reset(); }); // the replaced patch
            Play(plug, c);
            worker.Wait();
            if (round > 0)
                changes[static_cast<std::size_t>(p)].push_back(c);
        }
    }
    return changes;
}

struct ProgramFigures {
    int program = 0;
    double medianMs = 0.0, worstMs = 0.0, mib = 0.0;
    double buildFaults = 0.0;  // median
    long worstBuildFaults = 0; // of the worst build
    double playFaults = 0.0;   // median
    long worstPlayFaults = 0;
    double playMs = 0.0; // median
};

ProgramFigures Summarize(int program, const std::vector<Change>& changes)
{
    ProgramFigures f;
    f.program = program;
    std::vector<double> ms, mib, buildFaults, playFaults, playMs;
    for (const Change& c : changes) {
        ms.push_back(c.buildMs);
        mib.push_back(c.mib);
        buildFaults.push_back(static_cast<double>(c.buildFaults));
        playFaults.push_back(static_cast<double>(c.playFaults));
        f.worstPlayFaults = std::max(f.worstPlayFaults, c.playFaults);
        playMs.push_back(c.playMs);
    }
    if (ms.empty())
        return f;
    const auto worst = std::max_element(ms.begin(), ms.end());
    f.medianMs = Median(ms);
    f.worstMs = *worst;
    f.worstBuildFaults = changes[static_cast<std::size_t>(worst - ms.begin())].buildFaults;
    f.mib = Median(mib);
    f.buildFaults = Median(buildFaults);
    f.playFaults = Median(playFaults);
    f.playMs = Median(playMs);
    return f;
}

// Each slot's part of a build (its file data read and its instances made),
// each on a patch of its own in memory used before: medians of several.
void PrintSlotShares(Tarnvale& plug, int program)
{
    ProgramState state;
    if (!ReadState(plug, program, state))
        return;
    const PatchSnapshot snapshot = plug.Snapshot();
    const ModuleCatalog& catalog = plug.Modules();
    for (int s = 0; s < kNumSlots; ++s) {
        const ProgramState::Slot& slot = state.slots[static_cast<std::size_t>(s)];
        if (slot.type == kTypeEmpty)
            continue;
        std::vector<double> ms, mib;
        for (int r = 0; r < kRounds; ++r) {
            auto patch = std::make_unique<Patch>(plug, snapshot);
            const double before = TakenMiB();
            const Clock::time_point start = Clock::now();
            ProgramState::Slot copy = slot; // the build takes its path and words
            patch->BuildSlot(s, copy);
            ms.push_back(Ms(Clock::now() - start));
            mib.push_back(TakenMiB() - before);
        }
        std::printf("    slot %2d  %-18s %-6s %8s ms %7s MiB\n", s + 1, catalog.Name(slot.type),
                    slot.master ? "master" : "voice", Fixed(Median(ms), 3).c_str(), Fixed(Median(mib), 2).c_str());
    }
}

void PrintBuildsAt(double rate)
{
    std::unique_ptr<Tarnvale> plug = MakePlug(rate, kFrames);
    const std::vector<std::vector<Change>> changes = MeasureChanges(*plug);
    std::printf("-- %.0f Hz, %d changes to each program. Build: ms (median, worst), MiB taken, pages first touched\n"
                "   (median; the worst build's). Playing after: pages first touched (median, most), ms (median)\n",
                rate, kRounds);
    std::vector<ProgramFigures> all;
    for (int p = 0; p < kNumPrograms; ++p) {
        const ProgramFigures f = Summarize(p, changes[static_cast<std::size_t>(p)]);
        all.push_back(f);
        std::printf("  %2d %-26s %7s %7s %6s %6s %6ld   %6s %6ld %6s\n", p, plug->GetPresetName(p),
                    Fixed(f.medianMs, 2).c_str(), Fixed(f.worstMs, 2).c_str(), Fixed(f.mib, 1).c_str(),
                    Fixed(f.buildFaults, 0).c_str(), f.worstBuildFaults, Fixed(f.playFaults, 0).c_str(),
                    f.worstPlayFaults, Fixed(f.playMs, 1).c_str());
    }
    std::vector<double> medians;
    for (const ProgramFigures& f : all)
        medians.push_back(f.medianMs);
    std::vector<ProgramFigures> bySlowness = all;
    std::sort(bySlowness.begin(), bySlowness.end(),
              [](const ProgramFigures& a, const ProgramFigures& b) { return a.medianMs > b.medianMs; });
    const ProgramFigures& slowest = bySlowness.front();
    const auto worst = std::max_element(
        all.begin(), all.end(), [](const ProgramFigures& a, const ProgramFigures& b) { return a.worstMs < b.worstMs; });
    const BlockPool& pool = BlockPool::Shared();
    std::printf("  resident size after the last change %s MiB (the large-block pool: %s MiB mapped, %s MiB of it in "
                "free blocks)\n",
                Fixed(PagesMiB(ProcessPages().second), 1).c_str(),
                Fixed(static_cast<double>(pool.MappedBytes()) / (1024.0 * 1024.0), 1).c_str(),
                Fixed(static_cast<double>(pool.KeptBytes()) / (1024.0 * 1024.0), 1).c_str());
    std::printf("  median over programs %s ms; slowest (median) %s ms: %d %s; worst build %s ms: %d %s\n",
                Fixed(Median(medians), 2).c_str(), Fixed(slowest.medianMs, 2).c_str(), slowest.program,
                plug->GetPresetName(slowest.program), Fixed(worst->worstMs, 2).c_str(), worst->program,
                plug->GetPresetName(worst->program));
    std::printf("  the slowest programs' slots (ms to make the slot's instances, MiB they take):\n");
    for (int i = 0; i < kSlowestShown; ++i) {
        const ProgramFigures& f = bySlowness[static_cast<std::size_t>(i)];
        std::printf("  %2d %s (%s ms)\n", f.program, plug->GetPresetName(f.program), Fixed(f.medianMs, 2).c_str());
        PrintSlotShares(*plug, f.program);
    }
}

void PrintBuildFigures(const BenchContext&)
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    for (double rate : {48000.0, 96000.0})
        PrintBuildsAt(rate);
}

} // namespace

TV_BENCH_SECTION(95, "builds", PrintBuildFigures);
