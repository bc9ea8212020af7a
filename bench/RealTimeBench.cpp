// tarnvale-rt-bench: the audio thread's process calls while the host and the
// user do what they do. A thread paced like an audio interface (256 frames at
// 48 kHz, one period every 5.33 ms in real time) processes the plug-in with
// one note held; meanwhile the host's other calls run on their own threads.
// Each case prints the worst and the 99.9th-percentile time of the audio
// thread's calls (MIDI events and process call together) beside the baseline
// measured in the same run.
//
// Usage: tarnvale-rt-bench [seconds per case, default 8]
//        tarnvale-rt-bench changes [seconds of the long storm, default 300]
//        tarnvale-rt-bench flood [seconds per case, default 8] [busy threads, default 0]
//        tarnvale-rt-bench waits [seconds per case, default 8]
// The editor opens in a real window when $DISPLAY is set (e.g. under
// xvfb-run), else it runs without one (drawn off screen). The second form
// prints the MIDI program-change figures (ProgramChangeBench.cpp), the third
// the silent calls under floods of host calls (FloodBench.cpp), the fourth
// what rate and block-size calls make others wait for (WaitsBench.cpp).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/PacedThread.h"
#include "core/Tarnvale.h"
#include "editor/TarnvaleEditor.h"
#include "platform/Text.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "modules/ModuleRegistry.h"
#include "plugin/EditorFactory.h"

// Last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
constexpr int kNote = 60;
constexpr auto kIdlePeriod = std::chrono::milliseconds(30); // a host's editor idle rate
// A program change's first calls: from the one that receives the change to
// the fifth after it is installed; a struck note's: the one with the note-on
// and the four after it.
constexpr int kFirstCalls = 5;

// One plug-in object as a host holds it: the effect record, its buffers and
// the MIDI events of the coming period.
struct Instance {
    std::unique_ptr<Tarnvale> plug;
    vst::Effect* effect = nullptr;
    std::vector<float> in = std::vector<float>(kFrames, 0.0f);
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    // Program change wanted by the case, sent by the audio thread with the
    // next period's events (-1: none).
    std::atomic<int> programChange{-1};
    // The audio thread's: when the last program change was sent.
    Clock::time_point changeSent;
    long changesDone = 0;
    bool changePending = false;
    // The audio thread's: the program of the last change sent and how many of
    // its calls are still counted as its first (-1: until it is installed).
    int firstProgram = -1;
    int firstCallsLeft = 0;
    int restrikeCallsLeft = 0;

    vst::intptr Dispatch(vst::int32 op, vst::int32 idx = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f)
    {
        return effect->dispatcher(effect, op, idx, value, ptr, opt);
    }
    TarnvaleEditor& Editor() { return *dynamic_cast<TarnvaleEditor*>(plug->GetEditorLink()); }
};

std::unique_ptr<Instance> MakeInstance()
{
    auto in = std::make_unique<Instance>();
    in->plug = std::make_unique<Tarnvale>(nullptr, ModuleRegistry(), std::string(), TarnvaleEditorFactory());
    in->plug->FillEmptyPresets(kNumPrograms);
    in->plug->HostHasEffect();
    in->effect = in->plug->GetEffect();
    in->Dispatch(vst::kOpen);
    in->Dispatch(vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    in->Dispatch(vst::kSetBlockSize, 0, kFrames);
    in->Dispatch(vst::kMainsChanged, 0, 1);
    in->Dispatch(vst::kSetProgram, 0, 2); // "Soft Pad": voices, filters, effects
    return in;
}

// MIDI events for one process call.
class EventList {
public:
    void Clear() { mCount = 0; }
    void Add(std::uint8_t status, std::uint8_t d1, std::uint8_t d2)
    {
        if (mCount >= kMax)
            return;
        vst::MidiEvent& m = mMidi[mCount];
        m = vst::MidiEvent{};
        m.type = vst::kEventMidi;
        m.byteSize = sizeof(vst::MidiEvent);
        m.midiData[0] = static_cast<char>(status);
        m.midiData[1] = static_cast<char>(d1);
        m.midiData[2] = static_cast<char>(d2);
        mList.pointers[mCount] = reinterpret_cast<vst::Event*>(&m);
        ++mCount;
    }
    int Count() const { return mCount; }
    vst::Events* Get()
    {
        mList.numEvents = mCount;
        return reinterpret_cast<vst::Events*>(&mList);
    }

private:
    static constexpr int kMax = 8;
    struct List {
        vst::int32 numEvents;
        vst::intptr reserved;
        vst::Event* pointers[kMax];
    };
    List mList{};
    vst::MidiEvent mMidi[kMax]{};
    int mCount = 0;
};

struct Figures {
    double worst = 0.0, p999 = 0.0; // ms
    long calls = 0;
    long late = 0;   // calls over the period's budget
    long silent = 0; // calls that could not have the plug-in lock within its bound
};

// The audio thread: every period, for each instance, its events and its
// process call, timed together.
class AudioThread {
public:
    explicit AudioThread(std::vector<Instance*> instances) : mInstances(std::move(instances))
    {
        mTimes.reserve(1 << 20);
    }

    void Start()
    {
        mStop = false;
        mTimes.clear();
        mChangeDelays.clear();
        mFirstCalls.assign(kNumPrograms, 0.0);
        mRestrikeWorst = 0.0;
        mMissesBefore = Misses();
        mThread = std::thread([this] { Run(); });
    }
    Figures Stop()
    {
        mStop = true;
        mThread.join();
        Figures f;
        if (mTimes.empty())
            return f;
        std::sort(mTimes.begin(), mTimes.end());
        f.calls = static_cast<long>(mTimes.size());
        f.worst = mTimes.back() * 1e3;
        f.p999 = mTimes[static_cast<std::size_t>(0.999 * static_cast<double>(mTimes.size() - 1))] * 1e3;
        f.late = std::count_if(mTimes.begin(), mTimes.end(), [](double t) { return t > kFrames / kRate; });
        f.silent = Misses() - mMissesBefore;
        return f;
    }
    static bool RealTimePriorityGranted() { return sRealTime; }
    // From a MIDI program change sent to the end of the process call that
    // installed it, in ms: median and worst, and how many.
    void ChangeDelays(double* median, double* worst, std::size_t* count)
    {
        std::sort(mChangeDelays.begin(), mChangeDelays.end());
        *count = mChangeDelays.size();
        *median = mChangeDelays.empty() ? 0.0 : mChangeDelays[mChangeDelays.size() / 2] * 1e3;
        *worst = mChangeDelays.empty() ? 0.0 : mChangeDelays.back() * 1e3;
    }

    // The worst of each program's first calls after a MIDI program change
    // to it, in ms (0: no change to it).
    const std::vector<double>& FirstCalls() const { return mFirstCalls; }
    // The worst of the first calls after the held note was struck again, in ms.
    double RestrikeWorst() const { return mRestrikeWorst; }

private:
    long Misses() const
    {
        long n = 0;
        for (const Instance* in : mInstances)
            n += in->plug->Mutex().AudioMisses();
        return n;
    }

    void Run()
    {
        sRealTime = bench::MakeRealTime(70);
        long periods = 0;
        const long restrike = static_cast<long>(kRate / kFrames); // about once a second
        EventList events;
        bench::RunPaced(Seconds(kFrames / kRate), mStop, [&] {
            for (Instance* in : mInstances) {
                events.Clear();
                if (periods == 0)
                    events.Add(0x90, kNote, 100);
                const int program = in->programChange.exchange(-1);
                if (program >= 0) {
                    events.Add(0xC0, static_cast<std::uint8_t>(program), 0);
                    events.Add(0x90, kNote, 100); // the note goes on in the new program
                    in->changeSent = Clock::now();
                    in->changesDone = in->plug->ProgramChangesDone();
                    in->changePending = true;
                    in->firstProgram = program;
                    in->firstCallsLeft = -1;
                } else if (periods % restrike == restrike - 1) {
                    events.Add(0x80, kNote, 0); // the held note is struck again
                    events.Add(0x90, kNote, 100);
                    in->restrikeCallsLeft = kFirstCalls;
                }
                float* ins[2] = {in->in.data(), in->in.data()};
                float* outs[2] = {in->out[0].data(), in->out[1].data()};
                const auto t0 = Clock::now();
                if (events.Count() > 0)
                    in->Dispatch(vst::kProcessEvents, 0, 0, events.Get());
                in->effect->processReplacing(in->effect, ins, outs, kFrames);
                const auto t1 = Clock::now();
                const double ms = Seconds(t1 - t0).count() * 1e3;
                mTimes.push_back(ms / 1e3);
                if (in->changePending && in->plug->ProgramChangesDone() != in->changesDone) {
                    in->changePending = false;
                    mChangeDelays.push_back(Seconds(t1 - in->changeSent).count());
                    in->firstCallsLeft = kFirstCalls + 1; // this call and five more
                }
                if (in->firstCallsLeft != 0 && in->firstProgram >= 0 && in->firstProgram < kNumPrograms) {
                    double& worst = mFirstCalls[static_cast<std::size_t>(in->firstProgram)];
                    worst = std::max(worst, ms);
                    if (in->firstCallsLeft > 0)
                        --in->firstCallsLeft;
                }
                if (in->restrikeCallsLeft > 0) {
                    --in->restrikeCallsLeft;
                    mRestrikeWorst = std::max(mRestrikeWorst, ms);
                }
            }
            ++periods;
        });
        for (Instance* in : mInstances) {
            events.Clear();
            events.Add(0xB0, 123, 0);
            in->Dispatch(vst::kProcessEvents, 0, 0, events.Get());
        }
    }

    std::vector<Instance*> mInstances;
    std::vector<double> mTimes;
    std::vector<double> mChangeDelays;
    std::vector<double> mFirstCalls;
    double mRestrikeWorst = 0.0;
    long mMissesBefore = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    static inline std::atomic<bool> sRealTime{false};
};

// The host's window for an editor: a real X window when a display is at
// hand, else the editor is shown off screen.
class EditorHost {
public:
    EditorHost() : mDisplay(XOpenDisplay(nullptr))
    {
        if (mDisplay) {
            mParent = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1280, 650, 0, 0, 0);
            XMapWindow(mDisplay, mParent);
            XSync(mDisplay, False);
        }
    }
    ~EditorHost()
    {
        if (mDisplay) {
            XDestroyWindow(mDisplay, mParent);
            XCloseDisplay(mDisplay);
        }
    }
    bool Windowed() const { return mDisplay != nullptr; }
    void Open(Instance& in)
    {
        if (mDisplay)
            in.Dispatch(vst::kEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(mParent)));
        else
            in.Editor().ShowOffscreen(true);
    }
    void Close(Instance& in)
    {
        if (mDisplay)
            in.Dispatch(vst::kEditClose);
        else
            in.Editor().ShowOffscreen(false);
    }
    // The host's idle call; off screen, the idle step and a paint of what changed.
    void Idle(Instance& in)
    {
        if (mDisplay) {
            in.Dispatch(vst::kEditIdle);
        } else {
            in.Editor().OnIdle();
            in.Editor().Graphics().Draw();
        }
    }
    // Idle calls at the host's rate until the deadline, `each` run before each.
    void IdleUntil(Instance& in, Clock::time_point end, const std::function<void()>& each = nullptr)
    {
        while (Clock::now() < end) {
            if (each)
                each();
            Idle(in);
            std::this_thread::sleep_for(kIdlePeriod);
        }
    }

private:
    Display* mDisplay;
    Window mParent = 0;
};

// Runs host work on its own thread every `interval` until the deadline.
void EveryUntil(Clock::duration interval, Clock::time_point end, const std::function<void(int)>& work)
{
    std::thread host([&] {
        int k = 0;
        while (Clock::now() < end) {
            work(k++);
            std::this_thread::sleep_for(interval);
        }
    });
    host.join();
}

std::vector<std::uint8_t> GetChunk(Instance& in, bool program)
{
    void* data = nullptr;
    const auto size = in.Dispatch(vst::kGetChunk, program ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return size > 0 ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

void SetChunk(Instance& in, const std::vector<std::uint8_t>& chunk, bool program)
{
    in.Dispatch(vst::kSetChunk, program ? 1 : 0, static_cast<vst::intptr>(chunk.size()),
                const_cast<std::uint8_t*>(chunk.data()));
}

// The centre of the first editor control bound to a parameter.
bool ControlCentre(Instance& in, int paramIdx, int* x, int* y)
{
    IGraphics& g = in.Editor().Graphics();
    for (int i = 0; i < g.NControls(); ++i) {
        const IControl* c = g.GetControl(i);
        if (c && c->ParamIdx() == paramIdx) {
            *x = (c->GetRECT().L + c->GetRECT().R) / 2;
            *y = (c->GetRECT().T + c->GetRECT().B) / 2;
            return true;
        }
    }
    return false;
}

void PrintRow(const char* what, const Figures& f, const Figures& baseline)
{
    std::printf("  %-64s %8.3f %8.3f %8.3f %7ld %7ld\n", what, f.worst, f.p999, f.worst - baseline.worst, f.late,
                f.silent);
}

void PrintHeader(const char* title)
{
    std::printf("%s\n  %-64s %8s %8s %8s %7s %7s\n", title, "case", "worst", "99.9%", "+worst", "late", "silent");
}

} // namespace

int RunProgramChangeBench(double stormSeconds);
int RunLiveChangesBench(double seconds);
int RunFloodBench(double seconds, int busyThreads);
int RunWaitsBench(double seconds);

// The number at argv[at], when given, into *value: false (usage printed)
// when it is not one above `least` and at most `most`.
bool NumberArg(int argc, char** argv, int at, double least, double most, double* value, const char* usage)
{
    if (argc > at && (!text::ParseDouble(argv[at], value) || !(*value > least && *value <= most))) {
        std::fprintf(stderr, "%s", usage);
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    const auto is = [&](const char* mode) { return argc > 1 && std::strcmp(argv[1], mode) == 0; };
    constexpr double kAny = std::numeric_limits<double>::max();
    if (is("flood")) {
        const char* usage = "usage: tarnvale-rt-bench flood [seconds per case] [busy threads]\n";
        double floodSeconds = 8.0;
        double busy = 0.0;
        if (!NumberArg(argc, argv, 2, 0.0, kAny, &floodSeconds, usage) ||
            !NumberArg(argc, argv, 3, -1.0, 256.0, &busy, usage))
            return 2;
        return RunFloodBench(floodSeconds, static_cast<int>(busy));
    }
    if (is("live")) {
        double liveSeconds = 20.0;
        if (!NumberArg(argc, argv, 2, 1.0, kAny, &liveSeconds, "usage: tarnvale-rt-bench live [seconds per case]\n"))
            return 2;
        return RunLiveChangesBench(liveSeconds);
    }
    if (is("waits")) {
        double waitSeconds = 8.0;
        if (!NumberArg(argc, argv, 2, 0.0, kAny, &waitSeconds, "usage: tarnvale-rt-bench waits [seconds per case]\n"))
            return 2;
        return RunWaitsBench(waitSeconds);
    }
    const bool changeFigures = is("changes");
    double seconds = changeFigures ? 300.0 : 8.0;
    if (!NumberArg(argc, argv, changeFigures ? 2 : 1, 0.0, kAny, &seconds,
                   "usage: tarnvale-rt-bench [seconds per case]\n"
                   "       tarnvale-rt-bench changes [seconds of the long storm]\n"))
        return 2;
    if (changeFigures)
        return RunProgramChangeBench(seconds);
    const auto caseLength = std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    EditorHost window;

    std::unique_ptr<Instance> one = MakeInstance();
    AudioThread audio({one.get()});
    const auto run = [&](AudioThread& a, const std::function<void(Clock::time_point)>& host) {
        a.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the note sounds
        host(Clock::now() + caseLength);
        return a.Stop();
    };

    const Figures baseline = run(audio, [](Clock::time_point end) { std::this_thread::sleep_until(end); });

    // Each factory program (those named "Init" hold empty patches).
    std::vector<int> programs;
    for (int p = 0; p < kNumPrograms; ++p)
        programs.push_back(p);

    struct Row {
        std::string what;
        Figures f;
    };
    std::vector<Row> rows;
    const char* editorNote = window.Windowed() ? "" : " (no display: off screen)";

    rows.push_back(
        {std::string("editor opened for the first time") + editorNote, run(audio, [&](Clock::time_point end) {
             window.Open(*one);
             window.IdleUntil(*one, end);
         })});
    rows.push_back(
        {std::string("programs stepped in the editor, 4 a second") + editorNote, run(audio, [&](Clock::time_point end) {
             int k = 0;
             auto next = Clock::now();
             window.IdleUntil(*one, end, [&] {
                 if (Clock::now() < next)
                     return;
                 one->plug->SelectProgram(programs[static_cast<std::size_t>(k++) % programs.size()]);
                 next += std::chrono::milliseconds(250);
             });
         })});
    rows.push_back({std::string("a knob dragged for 8 s") + editorNote, run(audio, [&](Clock::time_point) {
                        int x = 0, y = 0;
                        IGraphics& g = one->Editor().Graphics();
                        if (!ControlCentre(*one, kParamVolume, &x, &y))
                            return;
                        const IMouseMod left{true, false, false, false, false};
                        g.OnMouseDown(x, y, left);
                        int k = 0;
                        window.IdleUntil(*one, Clock::now() + std::chrono::seconds(8), [&] {
                            const int step = k++ % 80;
                            g.OnMouseDrag(x, y - (step < 40 ? step : 80 - step), left);
                        });
                        g.OnMouseUp(x, y, left);
                    })});
    window.Close(*one);
    one->Dispatch(vst::kSetProgram, 0, 2);

    const std::vector<std::uint8_t> program = GetChunk(*one, true);
    rows.push_back({"host sets a program chunk every 100 ms, own thread", run(audio, [&](Clock::time_point end) {
                        EveryUntil(std::chrono::milliseconds(100), end, [&](int) { SetChunk(*one, program, true); });
                    })});
    rows.push_back(
        {"host sets the program (effSetProgram) every 100 ms, own thread", run(audio, [&](Clock::time_point end) {
             EveryUntil(std::chrono::milliseconds(100), end, [&](int k) {
                 one->Dispatch(vst::kSetProgram, 0, programs[static_cast<std::size_t>(k) % programs.size()]);
             });
         })});
    rows.push_back({"MIDI program change to each program, every 200 ms", run(audio, [&](Clock::time_point end) {
                        for (std::size_t k = 0; Clock::now() < end; ++k) {
                            one->programChange = programs[k % programs.size()];
                            std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        }
                    })});

    double changeMedian = 0.0, changeWorst = 0.0;
    std::size_t changes = 0;
    audio.ChangeDelays(&changeMedian, &changeWorst, &changes);
    PrintHeader("One instance, 256 frames at 48 kHz (times in ms; late: calls over the 5.33 ms period; silent: "
                "calls without the lock in their bound)");
    PrintRow("baseline: editor closed, nothing happening", baseline, baseline);
    for (const Row& r : rows)
        PrintRow(r.what.c_str(), r.f, baseline);
    std::printf("  MIDI program changes took effect after %.1f ms (median), %.1f ms (worst) of %zu\n", changeMedian,
                changeWorst, changes);
    // The programs whose first calls took longest, beside a note struck
    // again without a change.
    std::vector<int> slowest;
    for (int p = 0; p < kNumPrograms; ++p)
        if (audio.FirstCalls()[static_cast<std::size_t>(p)] > 0.0)
            slowest.push_back(p);
    const auto firstCalls = [&](int p) { return audio.FirstCalls()[static_cast<std::size_t>(p)]; };
    std::sort(slowest.begin(), slowest.end(), [&](int a, int b) { return firstCalls(a) > firstCalls(b); });
    slowest.resize(std::min<std::size_t>(slowest.size(), 3));
    std::printf("  first calls of a program change, worst:");
    for (int p : slowest)
        std::printf(" %.3f (%d \"%s\")", firstCalls(p), p, one->plug->GetPresetName(p));
    std::printf("; of the held note struck again: %.3f\n", audio.RestrikeWorst());
    std::fflush(stdout);
    one.reset();

    std::vector<std::unique_ptr<Instance>> eight;
    std::vector<Instance*> pointers;
    for (int i = 0; i < 8; ++i) {
        eight.push_back(MakeInstance());
        pointers.push_back(eight.back().get());
    }
    AudioThread audio8(pointers);
    const Figures baseline8 = run(audio8, [](Clock::time_point end) { std::this_thread::sleep_until(end); });
    std::vector<Row> rows8;
    rows8.push_back({std::string("one opens its editor") + editorNote, run(audio8, [&](Clock::time_point end) {
                         window.Open(*eight[3]);
                         window.IdleUntil(*eight[3], end);
                         window.Close(*eight[3]);
                     })});
    rows8.push_back({"the host reads a bank chunk, one every 100 ms", run(audio8, [&](Clock::time_point end) {
                         EveryUntil(std::chrono::milliseconds(100), end,
                                    [&](int k) { GetChunk(*eight[static_cast<std::size_t>(k % 8)], false); });
                     })});
    const std::vector<std::uint8_t> bank = GetChunk(*eight[0], false);
    rows8.push_back({"the host sets a bank chunk, one every 100 ms", run(audio8, [&](Clock::time_point end) {
                         EveryUntil(std::chrono::milliseconds(100), end,
                                    [&](int k) { SetChunk(*eight[static_cast<std::size_t>(k % 8)], bank, false); });
                     })});
    PrintHeader("Eight instances processed in turn on one audio thread (per instance call)");
    PrintRow("baseline: editors closed, nothing happening", baseline8, baseline8);
    for (const Row& r : rows8)
        PrintRow(r.what.c_str(), r.f, baseline8);
    std::printf("audio thread at real-time priority: %s; goal: every case within 1 ms of its baseline's worst\n",
                AudioThread::RealTimePriorityGranted() ? "yes" : "no (not permitted)");
    return 0;
}
