// tarnvale-editor-bench --audio: what the editor costs the audio thread. An
// audio thread calls process (256 frames at 48 kHz, paced like a host's
// audio callback, one note held) while the editor's thread does what a user
// does: opens the editor for the first time, steps through programs with the
// next-program button, drags the volume knob; then, with every position
// showing a built panel (18 Oscillators: a full editor's worth of controls),
// the panel rebuild and full repaint that follow any slot or program change
// (without a program load), and the knob drag again. Each case prints the median,
// 99.9th percentile and worst process time beside a baseline of the same run
// with the editor closed. With $DISPLAY the editor opens in a window (e.g.
// under xvfb-run), else it is shown off screen and paints its back buffer.
#include "bench/EditorAudioWait.h"
#include "bench/BenchPlug.h"
#include "bench/PacedThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Tarnvale.h"
#include "framework/vst/SendNoteOn.h"
#include "editor/TarnvaleEditor.h"
#include "framework/graphics/IGraphics.h"
#include "modules/faces/ModuleTypeIds.h"
#include "plugin/EditorFactory.h"

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
// A host's editor-idle rate (about 30 Hz).
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);

struct Figures {
    double median = 0, p999 = 0, worst = 0;
    std::size_t calls = 0;
};

// The process calls of one plug-in on a thread of their own, timed.
class AudioThread {
public:
    explicit AudioThread(Tarnvale& plug) : mEffect(plug.GetEffect())
    {
        mIn.assign(kFrames, 0.0);
        mOutL.assign(kFrames, 0.0);
        mOutR.assign(kFrames, 0.0);
        mTimes.reserve(1 << 20);
        mThread = std::thread([this] { Run(); });
    }
    ~AudioThread()
    {
        mStop = true;
        mThread.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    bool RealTime() const { return mRealTime; }
    // Starts a new measurement; Take ends it.
    void Begin()
    {
        mRecording = false;
        mTakeRequested = false;
        mRecording = true;
    }
    Figures Take()
    {
        mTakeRequested = true;
        while (mTakeRequested)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<double> t = mTaken;
        Figures f;
        if (t.empty())
            return f;
        std::sort(t.begin(), t.end());
        const auto at = [&](double q) { return t[static_cast<std::size_t>(q * static_cast<double>(t.size() - 1))]; };
        f.median = at(0.5);
        f.p999 = at(0.999);
        f.worst = t.back();
        f.calls = t.size();
        return f;
    }

private:
    void NoteOn(int key) { vst::SendNoteOn(mEffect, key); }
    void Run()
    {
        // A real-time thread, as a host's audio thread is, where the system
        // allows it: its times are then its own work and its waits.
        mRealTime = bench::MakeRealTime(10);
        double* ins[2] = {mIn.data(), mIn.data()};
        double* outs[2] = {mOutL.data(), mOutR.data()};
        int call = 0;
        bench::RunPaced(std::chrono::duration<double>(kFrames / kRate), mStop, [&] {
            // A note held all along; a program change may have stopped it.
            if (call++ % 200 == 0)
                NoteOn(57);
            const auto t0 = Clock::now();
            mEffect->processDoubleReplacing(mEffect, ins, outs, kFrames);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (mRecording)
                mTimes.push_back(ms);
            if (mTakeRequested) {
                mTaken.swap(mTimes);
                mTimes.clear();
                mRecording = false;
                mTakeRequested = false;
            }
        });
    }

    vst::Effect* mEffect;
    std::vector<double> mIn, mOutL, mOutR;
    std::vector<double> mTimes, mTaken;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mRecording{false};
    std::atomic<bool> mTakeRequested{false};
    std::atomic<bool> mRealTime{false};
    std::thread mThread;
};

// The host's side of the editor: a parent window on the display, or none.
class HostWindow {
public:
    HostWindow()
    {
        mDisplay = XOpenDisplay(nullptr);
        if (!mDisplay)
            return;
        mParent = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1280, 650, 0, 0, 0);
        XMapWindow(mDisplay, mParent);
        XSync(mDisplay, False);
    }
    ~HostWindow()
    {
        if (!mDisplay)
            return;
        XDestroyWindow(mDisplay, mParent);
        XCloseDisplay(mDisplay);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool Valid() const { return mDisplay != nullptr; }
    void* Handle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(mParent)); }

private:
    Display* mDisplay = nullptr;
    Window mParent = 0;
};

// Idle calls at the host's rate for ms milliseconds; `each` runs before
// every call.
void IdleFor(TarnvaleEditor& editor, int ms, const std::function<void(int)>& each = nullptr)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (int i = 0; Clock::now() < end; ++i) {
        if (each)
            each(i);
        editor.Idle();
        std::this_thread::sleep_for(kIdlePeriod);
    }
}

void Print(const char* what, const Figures& f, const Figures& base)
{
    std::printf("  %-44s %8.3f %8.3f %8.3f %+9.3f %7zu\n", what, f.median, f.p999, f.worst, f.worst - base.worst,
                f.calls);
}

} // namespace

int RunEditorAudioWait(int seconds)
{
    const int caseMs = std::max(1, seconds) * 1000;
    HostWindow host;

    // The plug-in object with its editor, made before the audio thread runs,
    // as a host makes it.
    std::unique_ptr<Tarnvale> plug = bench::MakePlug(kRate, kFrames, TarnvaleEditorFactory());
    auto* editor = dynamic_cast<TarnvaleEditor*>(plug->GetEditorLink());
    if (!editor) {
        std::printf("  the plug-in made no editor\n");
        return 1;
    }
    AudioThread audio(*plug);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("process calls of %d frames at %.0f Hz beside the editor, %s, on a %s audio thread (times in ms)\n",
                kFrames, kRate, host.Valid() ? "in a window" : "off screen (no X display)",
                audio.RealTime() ? "real-time (SCHED_FIFO)" : "normal-priority");
    std::printf("  %-44s %8s %8s %8s %9s %7s\n", "case", "median", "99.9 %", "worst", "vs base", "calls");

    audio.Begin();
    std::this_thread::sleep_for(std::chrono::milliseconds(caseMs));
    const Figures base = audio.Take();
    Print("editor closed (baseline)", base, base);

    // The first open of the process: the window, the first paint, the first
    // idle steps (panel rebuild and its paint).
    audio.Begin();
    if (host.Valid())
        editor->OpenWindow(host.Handle());
    else
        editor->ShowOffscreen(true);
    IdleFor(*editor, std::min(caseMs, 2000));
    Print("first open of the editor", audio.Take(), base);

    // The next-program button, every 200 ms.
    IGraphics& g = editor->Graphics();
    const IMouseMod left{true, false, false, false, false};
    audio.Begin();
    IdleFor(*editor, caseMs, [&](int i) {
        if (i % 6 == 0) {
            g.OnMouseDown(77, 66, left);
            g.OnMouseUp(77, 66, left);
        }
    });
    Print("stepping programs (next-program button)", audio.Take(), base);

    // The volume knob dragged up and down, a move every 10 ms.
    const auto dragVolume = [&](const char* label) {
        audio.Begin();
        g.OnMouseDown(160, 224, left);
        int y = 224;
        int dy = -2;
        IdleFor(*editor, caseMs, [&](int) {
            for (int k = 0; k < 3; ++k) {
                y += dy;
                if (y < 160 || y > 288)
                    dy = -dy;
                g.OnMouseDrag(160, y, left);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        g.OnMouseUp(160, y, left);
        Print(label, audio.Take(), base);
    };
    dragVolume("dragging the volume knob");

    for (int slot = 0; slot < kNumSlots; ++slot)
        plug->SetModuleType(slot, kTypeOscillator, false, true);
    IdleFor(*editor, 500);
    audio.Begin();
    IdleFor(*editor, caseMs, [&](int i) {
        if (i % 6 == 0) {
            IMutexLock lock(plug->Mutex());
            plug->RedrawParamControls();
        }
    });
    Print("18 panels: rebuilt and repainted every 200 ms", audio.Take(), base);

    dragVolume("18 panels: dragging the volume knob");

    if (host.Valid())
        editor->CloseWindow();
    else
        editor->ShowOffscreen(false);
    return 0;
}
