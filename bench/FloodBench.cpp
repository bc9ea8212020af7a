// tarnvale-rt-bench flood: the audio thread's silent calls while host threads
// call the plug-in in tight loops (setParameter from one to four threads,
// getParameter, effSetSampleRate, the voice count). A silent call is one
// that could not have the plug-in lock within its bound. With busy threads
// beside (the "load" argument, at the bench's own priority on the cores it
// runs on) a thread holding the lock is often preempted while it holds it,
// as on a loaded machine.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPlug.h"
#include "bench/FloodBench.h"
#include "bench/PacedThread.h"
#include "core/Tarnvale.h"

// Measures how often the audio thread's process call goes silent, meaning the plug-in lock's miss
// counter moved during it, while host threads call the plug-in in tight loops. RunFloodBench
// builds one plug-in, selects a program and starts optional spinning load threads. It then runs a
// baseline and several flood cases through Flood, printing one row each. Flood holds a chord and
// starts an AudioThread, which paces a process call every 256-frame period and records the
// figures. It then runs the host threads until the case's deadline and stops the audio thread
// before releasing the chord.
int RunFloodBench(double seconds, int busyThreads);

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using bench::FloodFigures;

constexpr double kRate = 48000.0;
// One period is 256 / 48000 s, about 5.33 ms. The pacing, the late threshold and the printed run
// length all derive from these two constants.
constexpr int kFrames = 256;
constexpr int kProgram = 24; // a pad with reverb and chorus: voices and delay lines

// The host's audio thread: a process call every period (at real-time
// priority when permitted), each timed and checked for silence.
class AudioThread {
public:
    // Holds a reference, so the plug-in must outlive this object and its thread.
    explicit AudioThread(Tarnvale& plug) : mPlug(plug), mEffect(plug.GetEffect()) {}

    void Start()
    {
        // Both are reset before the thread is created, so a second Start begins a fresh case. A
        // stop flag left true by the last Stop would make RunPaced return at once.
        mStop = false;
        mFigures = FloodFigures{};
        mThread = std::thread([this] { Run(); });
    }
    // Must follow exactly one Start, since joining a thread that is not joinable throws. The
    // figures are read after the join, so the audio thread's plain writes to them are visible
    // here.
    FloodFigures Stop()
    {
        mStop = true;
        mThread.join();
        return mFigures;
    }
    // The flag is shared by every instance and reflects the most recent audio thread's attempt.
    static bool RealTime() { return sRealTime; }

private:
    void Run()
    {
        // A false result leaves the thread at its default priority, and the case still runs.
        sRealTime = bench::MakeRealTime(70);
        std::vector<float> in(kFrames, 0.0f), outL(kFrames), outR(kFrames);
        // Both input channels point at the same zeroed buffer.
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {outL.data(), outR.data()};
        // The length of the current streak of silent calls; any call that found the lock resets
        // it.
        long run = 0;
        mFigures.wake = bench::RunPaced(Seconds(kFrames / kRate), mStop, [&] {
            // Silence is judged by the lock's miss counter advancing across the call, not by
            // inspecting the output samples.
            const long missesBefore = mPlug.Mutex().AudioMisses();
            const auto t0 = Clock::now();
            mEffect->processReplacing(mEffect, ins, outs, kFrames);
            const double ms = Seconds(Clock::now() - t0).count() * 1e3;
            FloodFigures& f = mFigures;
            ++f.calls;
            f.worst = std::max(f.worst, ms);
            // Late means the call itself outlasted the period: 1e3 * 256 / 48000 ≈ 5.333 ms.
            if (ms > 1e3 * kFrames / kRate)
                ++f.late;
            // For example, three misses in a row raise run to 3 and longestRun to at least 3. The
            // next call that gets the lock sets run back to 0.
            if (mPlug.Mutex().AudioMisses() != missesBefore) {
                ++f.silent;
                f.longestRun = std::max(f.longestRun, ++run);
            } else {
                run = 0;
            }
        });
    }

    Tarnvale& mPlug;
    vst::Effect* mEffect;
    FloodFigures mFigures;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    // Static so that PrintFloodLegend can read it without an instance, and atomic because the
    // audio thread writes it.
    static inline std::atomic<bool> sRealTime{false};
};

// Threads that spin, to load the cores the bench runs on.
class BusyLoad {
public:
    explicit BusyLoad(int threads)
    {
        for (int i = 0; i < threads; ++i)
            mThreads.emplace_back([this] {
                // The counter is volatile, so the loop keeps doing work and its core stays busy
                // until destruction.
                volatile unsigned x = 0;
                while (!mStop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~BusyLoad()
    {
        // Every spinner must be stopped and joined here, because destroying a joinable std::thread
        // terminates the program.
        mStop = true;
        for (std::thread& t : mThreads)
            t.join();
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

// A chord held through the case, so that voices sound.
void Chord(vst::Effect* e, bool on)
{
    // Shaped like the host event list header, with room for four pointers, so all four notes go in
    // one kProcessEvents call.
    struct List {
        vst::int32 numEvents;
        vst::intptr reserved;
        vst::Event* pointers[4];
    } list{};
    vst::MidiEvent notes[4]{};
    const int keys[4] = {48, 55, 60, 64};
    for (int i = 0; i < 4; ++i) {
        notes[i].type = vst::kEventMidi;
        notes[i].byteSize = sizeof(vst::MidiEvent);
        // Status 0x90 is note-on and 0x80 note-off on MIDI channel 1. The velocity is 100 for on
        // and 0 for off.
        notes[i].midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
        notes[i].midiData[1] = static_cast<char>(keys[i]);
        notes[i].midiData[2] = static_cast<char>(on ? 100 : 0);
        list.pointers[i] = reinterpret_cast<vst::Event*>(&notes[i]);
    }
    list.numEvents = 4;
    e->dispatcher(e, vst::kProcessEvents, 0, 0, &list, 0.0f);
}

} // namespace

namespace bench {

FloodFigures Flood(Tarnvale& plug, double seconds, int threads, const std::function<void(int, long)>& call)
{
    vst::Effect* e = plug.GetEffect();
    AudioThread audio(plug);
    // The notes are sent before the audio thread starts, so its first calls already render voices.
    Chord(e, true);
    audio.Start();
    // The audio thread gets 100 ms alone before the deadline is fixed. Those periods still count
    // in the case's figures.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    std::atomic<long> operations{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < threads; ++t)
        hosts.emplace_back([&, t] {
            long k = 0;
            while (Clock::now() < end)
                call(t, k++);
            operations += k;
        });
    for (std::thread& h : hosts)
        h.join();
    // With zero threads (the baseline), nothing blocks in the joins, so the main thread waits out
    // the case itself. The call is then never invoked and may be empty.
    if (threads == 0)
        std::this_thread::sleep_until(end);
    // Stopped before the note-offs, so they never land inside measured calls.
    FloodFigures f = audio.Stop();
    f.operations = operations.load();
    Chord(e, false);
    return f;
}

void PrintFloodHeader()
{
    std::printf("  %-44s %7s %7s %7s %6s %7s %6s %8s %7s %10s\n", "case", "calls", "silent", "%", "run", "run ms",
                "late", "worst", "wake", "host calls");
}

void PrintFloodRow(const std::string& what, const FloodFigures& f)
{
    // Guarded against zero calls. For example, 12 silent out of 2400 calls prints 0.50.
    const double percent = f.calls > 0 ? 100.0 * static_cast<double>(f.silent) / static_cast<double>(f.calls) : 0.0;
    // The run in ms is longestRun periods of 5.333 ms each, so a run of 3 prints 16.0.
    std::printf("  %-44s %7ld %7ld %7.2f %6ld %7.1f %6ld %8.3f %7.3f %10ld\n", what.c_str(), f.calls, f.silent, percent,
                f.longestRun, static_cast<double>(f.longestRun) * 1e3 * kFrames / kRate, f.late, f.worst, f.wake,
                f.operations);
    std::fflush(stdout);
}

void PrintFloodLegend()
{
    // Meaningful only after a case has run, since only the audio thread sets the flag.
    std::printf("calls: process calls; silent: without the lock in their bound; run: the most silent calls in a row "
                "(and their length); late: over the 5.33 ms period; worst: the longest call, ms; wake: the latest "
                "the audio thread woke for its period, ms (the machine's stall, with no lock involved)\n"
                "audio thread at real-time priority: %s\n",
                AudioThread::RealTime() ? "yes" : "no (not permitted)");
}

} // namespace bench

int RunFloodBench(double seconds, int busyThreads)
{
    using bench::Flood;
    using bench::PrintFloodRow;
    std::unique_ptr<Tarnvale> plug = bench::MakePlug(kRate, kFrames);
    vst::Effect* e = plug->GetEffect();
    // The program is selected once, before any case, so every case renders the same patch.
    e->dispatcher(e, vst::kSetProgram, 0, kProgram, nullptr, 0.0f);
    // The spinners start before the baseline, so every case runs beside the same load. They stop
    // when this object goes out of scope at return.
    const BusyLoad load(busyThreads);
    std::printf("One instance, 256 frames at 48 kHz, program %d, a chord held; %d busy threads beside; %u cores\n",
                kProgram, busyThreads, std::thread::hardware_concurrency());
    bench::PrintFloodHeader();

    PrintFloodRow("baseline: nothing beside", Flood(*plug, seconds, 0, nullptr));
    // Every host parameter but the voice count, each to values across its range.
    const auto setParameter = [e](int t, long k) {
        // The index steps by 7 per call and each thread is offset by 75, so concurrent threads
        // mostly hit different parameters.
        int idx = static_cast<int>((k * 7 + t * 75) % kNumHostParams);
        // The voice count is redirected to the volume, so this flood never changes it; the voice
        // count has its own case.
        if (idx == kParamVoices)
            idx = kParamVolume;
        // k % 101 / 100 walks 0.00, 0.01, …, 1.00 and then repeats.
        e->setParameter(e, idx, static_cast<float>(k % 101) / 100.0f);
    };
    for (int threads = 1; threads <= 4; ++threads)
        PrintFloodRow("setParameter flood, " + std::to_string(threads) + " thread" + (threads > 1 ? "s" : ""),
                      Flood(*plug, seconds, threads, setParameter));
    PrintFloodRow("getParameter flood, 4 threads", Flood(*plug, seconds, 4, [e](int t, long k) {
                      e->getParameter(e, static_cast<int>((k + t * 75) % kNumHostParams));
                  }));
    PrintFloodRow("voice count flood (setParameter), 1 thread", Flood(*plug, seconds, 1, [e](int, long k) {
                      // k % 11 / 10 steps the voice parameter through 11 values from 0.0 to 1.0.
                      e->setParameter(e, kParamVoices, static_cast<float>(k % 11) / 10.0f);
                  }));
    PrintFloodRow("effSetSampleRate flood, 1 thread", Flood(*plug, seconds, 1, [e](int, long k) {
                      // The rate alternates between 44100 and 48000 on every call.
                      e->dispatcher(e, vst::kSetSampleRate, 0, 0, nullptr,
                                    k % 2 ? 44100.0f : static_cast<float>(kRate));
                  }));
    PrintFloodRow("effGetParamDisplay flood, 2 threads", Flood(*plug, seconds, 2, [e](int t, long k) {
                      char text[256];
                      e->dispatcher(e, vst::kGetParamDisplay, static_cast<int>((k + t * 150) % kNumHostParams), 0, text,
                                    0.0f);
                  }));
    // The sample-rate flood may stop on 44100, so 48 kHz is restored here.
    e->dispatcher(e, vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    bench::PrintFloodLegend();
    return 0;
}
