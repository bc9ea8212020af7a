// tarnvale-rt-bench changes: MIDI program changes through the built library,
// sent as hosts send them.
// - Offline, the host answering 4 (a render), or 0 with its calls unpaced (an
//   export), or unpaced with pauses of 20 to 445 ms (an export on a busy
//   machine): the notes after each change against a render in which the host
//   set each program itself before the change's call, and two renders.
// - Live, paced like an audio interface (256 frames at 48 kHz): 8 to 128
//   changes in one call before a note; how late the note sounds against the
//   same call without the changes, and when the last change is current.
// - Live at host blocks of 64 to 4096 frames: a note 10 samples after a
//   change; how late it sounds and whether it sounds whole on the new program.
// - A live host taken as rendering at its start (its first half second): the longest
//   process call of a new instance given a change to each factory program at
//   its first call, the audio thread waiting for the build.
// - A storm of changes (about 330 a second) with notes and the pedal; when
//   all is silent after every key and the pedal are released, and how soon a
//   single change afterwards is current.
// - The resident size through a long storm over the factory programs, with
//   the editor open when $DISPLAY is set.
// The test programs are oscillator voices whose envelope opens and closes at
// once, so nothing sounds after a release but what a change left behind.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/Stats.h"
#include "core/Tarnvale.h"
#include "modules/ModuleRegistry.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscillatorFace.h"
#include "tools/host/HostScript.h"
#include "tools/host/TestHost.h"

// Last: its macros would clash with the names above.
#include <X11/Xlib.h>

#ifndef TV_BENCH_PLUGIN
#define TV_BENCH_PLUGIN ""
#endif

int RunProgramChangeBench(double stormSeconds);

namespace {

using namespace tv::test;
using bench::Median;
using tv::test::MidiMessage;
using tv::test::TestHost;
using Level = TestHost::ProcessLevel;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
constexpr int kMs = 48;
constexpr int kTestPrograms = 8;

std::vector<std::uint8_t> OscillatorProgram(int program)
{
    Tarnvale maker(nullptr, ModuleRegistry(), std::string());
    maker.InitProgram();
    maker.SetModuleType(0, kTypeOscillator, false, true);
    const auto set = [&](int index, double plain) {
        maker.SetParamFromEditor(index, maker.GetParamEx(index)->ParamNormalized(plain));
    };
    set(kParamVoices, 3); // 8 voices
    set(OscillatorFace::kWave, program % 4);
    set(OscillatorFace::kCoarse, program);
    maker.RouteSlotToOutputs(0);
    StateChunk c;
    c.PutChunkHeader();
    maker.SerializeState(c);
    return std::vector<std::uint8_t>(c.GetBytes(), c.GetBytes() + c.Size());
}

// The built library with the test programs in programs 0..7 (or the
// factory bank as it is), program 0 current.
std::unique_ptr<TestHost> NewHost(Level level, bool testPrograms, int frames = kFrames)
{
    static const std::vector<std::vector<std::uint8_t>> programs = [] {
        std::vector<std::vector<std::uint8_t>> p;
        for (int i = 0; i < kTestPrograms; ++i)
            p.push_back(OscillatorProgram(i));
        return p;
    }();
    auto host = std::make_unique<TestHost>();
    host->SetProcessLevel(level);
    if (!host->Load(TV_BENCH_PLUGIN)) {
        std::fprintf(stderr, "%s\n", host->Error().c_str());
        std::exit(1);
    }
    host->Open();
    host->SetSampleRate(kRate);
    host->SetBlockSize(frames);
    if (testPrograms)
        for (int p = 0; p < kTestPrograms; ++p) {
            host->SetProgram(p);
            host->SetChunk(programs[static_cast<std::size_t>(p)], true);
        }
    host->SetProgram(0);
    host->Resume();
    host->StartProcess();
    return host;
}

std::vector<float> Run(TestHost& host, const std::vector<ScriptCall>& calls, int frames = kFrames)
{
    return PlayScript(host, calls, frames);
}

long Onset(const std::vector<float>& out, long from, long to)
{
    for (long i = from; i < to && i < static_cast<long>(out.size()); ++i)
        if (std::fabs(out[static_cast<std::size_t>(i)]) > 1e-6f)
            return i;
    return -1;
}

void Offline(Level level, const char* what, bool pauses = false)
{
    // 50 segments of 8 calls after 40 calls of silence: 1 to 5 changes at
    // random offsets, a note after them in the same call, its release three
    // calls later; with pauses, the host rests 20 to 445 ms before a
    // segment's change now and then.
    constexpr int kLeadIn = 40, kSegment = 8, kSegments = 50;
    std::mt19937 random(3);
    std::vector<ScriptCall> midi(kLeadIn + kSegment * kSegments), set = midi;
    int program = 0, changes = 0;
    for (int s = 0; s < kSegments; ++s) {
        const std::size_t call = static_cast<std::size_t>(kLeadIn + s * kSegment);
        const int count = 1 + static_cast<int>(random() % 5);
        int offset = 0;
        for (int k = 0; k < count; ++k) {
            offset = static_cast<int>(random() % 150);
            program = (program + 1 + static_cast<int>(random() % (kTestPrograms - 1))) % kTestPrograms;
            midi[call].events.push_back(ProgramChange(offset, program));
            ++changes;
        }
        SortByDelta(midi[call].events);
        if (pauses && s % 3 == 0)
            midi[call - static_cast<std::size_t>(s % 2)].pauseMs = 20 + static_cast<int>(random() % 426);
        offset = midi[call].events.back().delta;
        program = midi[call].events.back().bytes[1];
        set[call].program = program;
        const int key = 48 + static_cast<int>(random() % 24);
        const int noteAt = offset + static_cast<int>(random() % static_cast<unsigned>(kFrames - offset));
        midi[call].events.push_back(NoteOn(noteAt, key));
        set[call].events.push_back(NoteOn(noteAt, key));
        midi[call + 3].events.push_back(NoteOff(0, key));
        set[call + 3].events.push_back(NoteOff(0, key));
    }
    const std::vector<float> expected = Run(*NewHost(level, true), set);
    const std::vector<float> one = Run(*NewHost(level, true), midi);
    const std::vector<float> two = Run(*NewHost(level, true), midi);
    int exact = 0;
    for (int s = 0; s < kSegments; ++s) {
        const auto from = static_cast<std::ptrdiff_t>((kLeadIn + s * kSegment) * kFrames);
        const auto to = from + kSegment * kFrames;
        exact += std::equal(one.begin() + from, one.begin() + to, expected.begin() + from) ? 1 : 0;
    }
    std::printf("  %-44s %3d changes, %2d of %d notes after them at their sample on the new program; "
                "two renders identical: %s\n",
                what, changes, exact, kSegments, one == two ? "yes" : "no");
}

void LiveBursts()
{
    // Each trial: 10 calls, the burst and the note in one call, 40 calls
    // more; the changes spread over the call's first 200 samples. The first
    // trial comes after 0.8 s of calls, once the host's pace is known.
    constexpr int kTrials = 10, kBefore = 10, kTrial = 51, kNoteOffset = 210, kLeadIn = 150;
    std::printf("  %-44s %10s %10s %16s\n", "live, paced: changes before a note in one call", "note late", "worst",
                "last current, worst");
    for (int n : {8, 32, 64, 128}) {
        const auto at = [](int t, int call) { return static_cast<std::size_t>(kLeadIn + t * kTrial + call); };
        std::vector<ScriptCall> plain(kLeadIn + kTrials * kTrial), burst;
        for (int t = 0; t < kTrials; ++t) {
            plain[at(t, kBefore)].events = {NoteOn(kNoteOffset, 60)};
            plain[at(t, kTrial - 1)].events = {NoteOff(0, 60)};
        }
        burst = plain;
        std::vector<int> lastOf(kTrials);
        for (int t = 0; t < kTrials; ++t) {
            std::vector<MidiMessage>& events = burst[at(t, kBefore)].events;
            events.clear();
            for (int k = 0; k < n; ++k)
                events.push_back(ProgramChange(k * 200 / n, 1 + (k + t) % (kTestPrograms - 1)));
            lastOf[static_cast<std::size_t>(t)] = events.back().bytes[1];
            events.push_back(NoteOn(kNoteOffset, 60));
        }
        const std::vector<float> expected = Run(*NewHost(Level::kLive, true), plain);
        std::unique_ptr<TestHost> host = NewHost(Level::kLive, true);
        host->SetPaced(true);
        std::vector<double> current(kTrials, -1.0);
        const std::vector<float> out = PlayScript(*host, burst, kFrames, [&](std::size_t i) {
            if (i < kLeadIn)
                return;
            const int t = static_cast<int>(i - kLeadIn) / kTrial;
            const int call = static_cast<int>(i - kLeadIn) % kTrial;
            double& c = current[static_cast<std::size_t>(t)];
            if (call >= kBefore && c < 0.0 && host->GetProgram() == lastOf[static_cast<std::size_t>(t)])
                c = ((call - kBefore + 1) * kFrames - kNoteOffset) / double(kMs);
        });
        std::vector<double> late;
        double worstCurrent = 0.0;
        for (int t = 0; t < kTrials; ++t) {
            const long from = static_cast<long>(at(t, kBefore)) * kFrames, to = from + 40 * kFrames;
            const long a = Onset(expected, from, to), b = Onset(out, from, to);
            late.push_back(a < 0 || b < 0 ? 1e9 : (b - a) / double(kMs));
            worstCurrent = std::max(
                worstCurrent, current[static_cast<std::size_t>(t)] < 0.0 ? 1e9 : current[static_cast<std::size_t>(t)]);
        }
        char what[64];
        std::snprintf(what, sizeof what, "%d changes (%d trials)", n, kTrials);
        std::printf("  %-44s %7.1f ms %7.1f ms %13.1f ms\n", what, Median(late),
                    *std::max_element(late.begin(), late.end()), worstCurrent);
    }
}

// Paced calls of a storm: about 330 changes a second among notes and the
// pedal, over the given programs, for `calls` calls; then every key and the
// pedal released. The index of the releasing call.
std::size_t StormCalls(std::vector<ScriptCall>& calls, int count, int programs, unsigned seed)
{
    std::mt19937 random(seed);
    std::set<int> held;
    for (int call = 0; call < count; ++call) {
        ScriptCall k;
        const int changes = random() % 100 < 76 ? 2 : 1; // 1.76 a call of 5.33 ms
        for (int i = 0; i < changes; ++i)
            k.events.push_back(
                ProgramChange(static_cast<int>(random() % kFrames), static_cast<int>(random() % programs)));
        const int key = 48 + static_cast<int>(random() % 24);
        if (held.erase(key))
            k.events.push_back(NoteOff(static_cast<int>(random() % kFrames), key));
        else if (held.insert(key).second)
            k.events.push_back(NoteOn(static_cast<int>(random() % kFrames), key));
        if (call % 20 == 0)
            k.events.push_back(SustainPedal(static_cast<int>(random() % kFrames), call % 40 == 0));
        SortByDelta(k.events);
        calls.push_back(k);
    }
    ScriptCall release;
    for (int key : held)
        release.events.push_back(NoteOff(0, key));
    release.events.push_back(SustainPedal(0, false));
    calls.push_back(release);
    return calls.size() - 1;
}

void Storm()
{
    std::vector<ScriptCall> calls(5);
    const std::size_t released = StormCalls(calls, 1875, kTestPrograms, 5); // 10 s
    calls.resize(calls.size() + 190);                                       // 1 s
    std::unique_ptr<TestHost> host = NewHost(Level::kLive, true);
    host->SetPaced(true);
    const std::vector<float> out = Run(*host, calls);
    std::size_t silent = out.size();
    while (silent > released * kFrames && out[silent - 1] == 0.0f)
        --silent;
    host->SendMidi({ProgramChange(0, 3)});
    int waited = 0;
    for (; waited < 2000 * kMs && host->GetProgram() != 3; waited += kFrames)
        host->Process(kFrames);
    std::printf("  %-44s silent %.1f ms after the last release; a single change afterwards current "
                "after %.1f ms\n",
                "live storm, 10 s, ~330 changes/s, notes, pedal",
                (static_cast<double>(silent) - static_cast<double>(released * kFrames)) / kMs, waited / double(kMs));
}

// Live at several host blocks: after 0.8 s of paced calls, a change and a
// note 10 samples after it (100 ms long); how late the note sounds, and
// whether it sounds whole and on the new program (as in a render where the
// host set the program before the call).
void LiveBlocks()
{
    constexpr int kTrials = 8;
    std::printf("  %-44s %10s %10s %8s\n", "live, paced: a note 10 samples after a change", "late", "worst", "whole");
    for (int frames : {64, 256, 1024, 2048, 4096}) {
        std::vector<double> late;
        int whole = 0;
        for (int t = 0; t < kTrials; ++t) {
            const int warm = 800 * kMs / frames + 1;
            const long start = static_cast<long>(warm) * frames, off = start + 10 + 100 * kMs;
            std::vector<ScriptCall> calls(static_cast<std::size_t>(warm + 300 * kMs / frames + 2)), set;
            const int program = 1 + t % (kTestPrograms - 1);
            calls[static_cast<std::size_t>(warm)].events = {ProgramChange(0, program), NoteOn(10, 60)};
            calls[static_cast<std::size_t>(off / frames)].events.push_back(NoteOff(static_cast<int>(off % frames), 60));
            set = calls;
            set[static_cast<std::size_t>(warm)].events = {NoteOn(10, 60)};
            set[static_cast<std::size_t>(warm)].program = program;
            const std::vector<float> expected = Run(*NewHost(Level::kOffline, true, frames), set, frames);
            std::unique_ptr<TestHost> host = NewHost(Level::kLive, true, frames);
            host->SetPaced(true);
            const std::vector<float> out = Run(*host, calls, frames);
            const long a = Onset(expected, start, std::ssize(expected)), b = Onset(out, start, std::ssize(out));
            late.push_back(a < 0 || b < 0 ? 1e9 : (b - a) / double(kMs));
            const long n = off - a + 5 * kMs;
            whole += (a >= 0 && b >= 0 && b + n <= std::ssize(out) &&
                      std::equal(out.begin() + b, out.begin() + b + n, expected.begin() + a))
                         ? 1
                         : 0;
        }
        char what[64];
        std::snprintf(what, sizeof what, "%d frames (%d trials)", frames, kTrials);
        std::printf("  %-44s %7.1f ms %7.1f ms %5d/%d\n", what, Median(late),
                    *std::max_element(late.begin(), late.end()), whole, kTrials);
    }
}

// What a live host pays while its pace is not yet known: a new instance,
// paced at 256 frames, given a change to a factory program in its first
// call waits for the build in that call. The longest call against the
// period, over the designed factory programs.
void ColdStart()
{
    std::vector<double> longest;
    double worst = 0.0;
    int worstProgram = -1;
    for (int program = 0; program < kNumPrograms; ++program) {
        std::unique_ptr<TestHost> host = NewHost(Level::kLive, false);
        host->SetPaced(true);
        double most = 0.0;
        for (int call = 0; call < 20; ++call) {
            if (call == 0)
                host->SendMidi({ProgramChange(0, program), NoteOn(10, 60)});
            const auto start = Clock::now();
            host->Process(kFrames);
            most = std::max(most, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        longest.push_back(most);
        if (most > worst) {
            worst = most;
            worstProgram = program;
        }
    }
    std::printf("  %-44s median %.1f ms, longest %.1f ms (program %d), period %.1f ms\n",
                "a new instance's first call with a change:", Median(longest), worst, worstProgram,
                kFrames * 1000.0 / kRate);
}

double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Memory(double seconds)
{
    Display* display = XOpenDisplay(nullptr);
    Window parent = 0;
    std::unique_ptr<TestHost> host = NewHost(Level::kLive, false);
    if (display) {
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1280, 650, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        host->OpenEditor(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)));
    }
    const int count = static_cast<int>(seconds * kRate / kFrames);
    std::vector<ScriptCall> calls;
    calls.reserve(static_cast<std::size_t>(count) + 1);
    StormCalls(calls, count, kNumPrograms, 9);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        host->SetPaced(true);
        PlayScript(*host, calls, kFrames, nullptr, false);
        done = true;
    });
    std::printf("  %-44s", display ? "resident MB, storm over the factory programs, editor open:"
                                   : "resident MB, storm over the factory programs (no display):");
    const auto start = Clock::now();
    const double step = seconds / 10.0;
    double next = 0.0;
    while (!done) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (t >= next) {
            std::printf(" %.0f s %.0f;", t, ResidentMb());
            std::fflush(stdout);
            next += step;
        }
        if (display)
            host->EditorIdle();
        host->ClearRecords(); // the host's own record of what it was told
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    audio.join();
    std::printf(" end %.0f\n", ResidentMb());
    if (display) {
        host->CloseEditor();
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
}

} // namespace

int RunProgramChangeBench(double stormSeconds)
{
    std::printf("MIDI program changes, 256 frames at 48 kHz, through the built library\n");
    Offline(Level::kOffline, "offline, the host answers 4:");
    Offline(Level::kUnknown, "offline, the host answers 0, calls unpaced:");
    Offline(Level::kUnknown, "offline, the host answers 0, unpaced, pauses:", true);
    LiveBursts();
    LiveBlocks();
    ColdStart();
    Storm();
    Memory(stormSeconds);
    return 0;
}
