// tarnvale-rt-bench live: what MIDI program changes cost a live host. A host
// paced on the hardware clock (each period due on time, a late one not caught
// up on; at real-time priority where the system allows it) answering 0 to the
// process-level question, the factory bank; every 0.5 s a change to a random
// designed program with a note 10 samples after it (100 ms long), and in the
// same run the same calls with a pitch bend in place of each change. Per
// block size: the periods whose calls took longer than their audio (at a
// change or the period after it, and in all), and the longest and the 99.9th
// percentile call, side by side. Then 16 instances in one period, each
// changing programs at every call with notes among the changes (a storm)
// against bends. The plug-in is the build's own, or $TARNVALE_PLUGIN.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/PacedThread.h"
#include "tools/host/HostScript.h"
#include "tools/host/TestHost.h"

#ifndef TV_BENCH_PLUGIN
#define TV_BENCH_PLUGIN ""
#endif

int RunLiveChangesBench(double seconds);

namespace {

using tv::test::MidiMessage;
using tv::test::TestHost;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;

const char* PluginPath()
{
    const char* path = std::getenv("TARNVALE_PLUGIN");
    return path && *path ? path : TV_BENCH_PLUGIN;
}

std::unique_ptr<TestHost> NewHost(int frames)
{
    auto host = std::make_unique<TestHost>();
    host->SetProcessLevel(TestHost::ProcessLevel::kUnknown);
    if (!host->Load(PluginPath())) {
        std::fprintf(stderr, "%s\n", host->Error().c_str());
        std::exit(1);
    }
    host->Open();
    host->SetSampleRate(kRate);
    host->SetBlockSize(frames);
    host->SetProgram(0);
    host->Resume();
    host->StartProcess();
    return host;
}

// The designed factory programs (those named "Init" hold empty patches).
std::vector<int> DesignedPrograms(TestHost& host)
{
    std::vector<int> programs;
    for (int p = 0; p < 64; ++p)
        if (host.ProgramNameIndexed(p) != "Init")
            programs.push_back(p);
    return programs;
}

struct Figures {
    long periods = 0;
    long over = 0;         // periods whose calls took longer than their audio
    long overAtChange = 0; // of them, at an event period or the one after it
    double worstMs = 0.0;
    double p999Ms = 0.0;
};

// Runs `instances` plug-ins for `seconds` on a paced thread; `events(i,
// period)` gives instance i's events for a period, and whether the period
// holds a change (or its stand-in).
template <typename Events>
Figures Run(int frames, int instances, double seconds, Events events, bool& realTime)
{
    std::vector<std::unique_ptr<TestHost>> hosts;
    for (int i = 0; i < instances; ++i)
        hosts.push_back(NewHost(frames));
    const long count = static_cast<long>(seconds * kRate / frames);
    std::vector<double> took(static_cast<std::size_t>(count));
    std::vector<char> marked(static_cast<std::size_t>(count), 0);
    std::vector<std::vector<MidiMessage>> list(static_cast<std::size_t>(instances));
    std::thread audio([&] {
        realTime = bench::MakeRealTime(70);
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames / kRate));
        auto next = Clock::now();
        for (long k = 0; k < count; ++k) {
            const auto start = Clock::now();
            bool mark = false;
            for (int i = 0; i < instances; ++i) {
                list[static_cast<std::size_t>(i)].clear();
                mark = events(i, k, list[static_cast<std::size_t>(i)]) || mark;
                if (!list[static_cast<std::size_t>(i)].empty())
                    hosts[static_cast<std::size_t>(i)]->SendMidi(list[static_cast<std::size_t>(i)]);
                hosts[static_cast<std::size_t>(i)]->Process(frames);
            }
            took[static_cast<std::size_t>(k)] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            marked[static_cast<std::size_t>(k)] = mark;
            for (const std::unique_ptr<TestHost>& h : hosts)
                h->ClearRecords(); // the host's own record of what it was told

            next += period;
            const auto now = Clock::now();
            if (next < now)
                next = now; // late: the interface would have dropped the period
            else
                std::this_thread::sleep_until(next);
        }
    });
    audio.join();
    Figures f;
    f.periods = count;
    const double audioMs = 1000.0 * frames / kRate;
    const long skip = static_cast<long>(kRate / frames); // the first second: the host's pace not yet known
    std::vector<double> kept;
    for (long k = skip; k < count; ++k) {
        const double t = took[static_cast<std::size_t>(k)];
        kept.push_back(t);
        f.worstMs = std::max(f.worstMs, t);
        if (t > audioMs) {
            ++f.over;
            f.overAtChange += marked[static_cast<std::size_t>(k)] || marked[static_cast<std::size_t>(k - 1)];
        }
    }
    std::sort(kept.begin(), kept.end());
    if (!kept.empty())
        f.p999Ms = kept[std::min(kept.size() - 1, static_cast<std::size_t>(0.999 * static_cast<double>(kept.size())))];
    return f;
}

void Print(const char* what, const Figures& changes, const Figures& bends)
{
    std::printf("  %-30s %9ld %6ld %6ld %8.2f %8.2f | %6ld %6ld %8.2f %8.2f\n", what, changes.periods,
                changes.overAtChange, changes.over, changes.worstMs, changes.p999Ms, bends.overAtChange, bends.over,
                bends.worstMs, bends.p999Ms);
}

} // namespace

int RunLiveChangesBench(double seconds)
{
    std::printf("Live program changes: a paced host answering 0, the factory bank, a change and a note every 0.5 s\n"
                "(periods over their audio: at a change or after it / all; calls in ms), the first second left out\n"
                "plug-in %s\n",
                PluginPath());
    std::printf("  %-30s %9s %6s %6s %8s %8s | %6s %6s %8s %8s\n", "", "periods", "@chg", "over", "worst", "99.9%",
                "@bend", "over", "worst", "99.9%");
    bool realTime = false;
    std::vector<int> programs;
    {
        std::unique_ptr<TestHost> probe = NewHost(256);
        programs = DesignedPrograms(*probe);
    }
    for (int frames : {32, 64, 256, 512}) {
        const long every = static_cast<long>(0.5 * kRate / frames);
        const long noteOff = std::max(1L, static_cast<long>(0.1 * kRate / frames));
        Figures results[2];
        for (int withChanges = 1; withChanges >= 0; --withChanges) {
            std::mt19937 random(static_cast<unsigned>(frames));
            results[withChanges] = Run(
                frames, 1, seconds,
                [&](int, long k, std::vector<MidiMessage>& ev) {
                    if (k % every == noteOff)
                        ev.push_back(tv::test::NoteOff(0, 60));
                    if (k % every != 0)
                        return false;
                    const int program = programs[random() % programs.size()];
                    if (withChanges)
                        ev.push_back(tv::test::ProgramChange(0, program));
                    else
                        ev.push_back({0, {0xE0, 0, static_cast<std::uint8_t>(program)}});
                    ev.push_back(tv::test::NoteOn(std::min(10, frames - 1), 60));
                    return true;
                },
                realTime);
        }
        char what[64];
        std::snprintf(what, sizeof what, "%d frames, %.0f s", frames, seconds);
        Print(what, results[1], results[0]);
    }
    {
        constexpr int kInstances = 16;
        constexpr int kFrames = 256;
        Figures results[2];
        for (int withChanges = 1; withChanges >= 0; --withChanges) {
            std::mt19937 random(16);
            results[withChanges] = Run(
                kFrames, kInstances, seconds,
                [&](int, long k, std::vector<MidiMessage>& ev) {
                    const int program = programs[random() % programs.size()];
                    if (withChanges)
                        ev.push_back(tv::test::ProgramChange(0, program));
                    else
                        ev.push_back({0, {0xE0, 0, static_cast<std::uint8_t>(program)}});
                    if (k % 4 == 0)
                        ev.push_back(tv::test::NoteOn(10, 48 + static_cast<int>(random() % 24)));
                    if (k % 4 == 2)
                        ev.push_back({20, {0xB0, 123, 0}});
                    return true;
                },
                realTime);
        }
        char what[64];
        std::snprintf(what, sizeof what, "16 instances, storm, 256 fr");
        Print(what, results[1], results[0]);
    }
    std::printf("  (the audio thread %s at real-time priority)\n", realTime ? "ran" : "could not run");
    return 0;
}
