// tarnvale-editor-bench: the editor's costs. The plug-in's own editor with a
// factory program: building it, the first idle step (the panel rebuild), one
// idle step with nothing changed, and with an X display opening and closing
// its window; the idle step while an Oscilloscope traces a playing note.
// Then a synthetic full editor's worth of controls: building,
// drawing all of it, and the same window figures.
//
// Usage: tarnvale-editor-bench   (uses $DISPLAY when set, e.g. under xvfb-run)
//        tarnvale-editor-bench --audio [seconds]   (the audio thread's process
//        times while the editor opens, steps programs and turns a knob)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/EditorAudioWait.h"
#include "core/Tarnvale.h"
#include "editor/TarnvaleEditor.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMPopUpMenuControl.h"
#include "editor/controls/IWMSwitchControl.h"
#include "framework/IPlugBase.h"
#include "framework/graphics/BitmapCache.h"
#include "framework/graphics/IGraphics.h"
#include "modules/ModuleRegistry.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/ScopeToolFace.h"
#include "plugin/EditorFactory.h"
#include "framework/vst/SendNoteOn.h"

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

// Converts any clock duration to fractional microseconds, so averages keep their fraction: 5000
// idle steps taking 1500 us print as 0.30.
double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// A bare plug-in for the synthetic editor: its constructor gives every parameter it reports the
// same double range, 0 to 100 in steps of 0.01, starting at 0.25.
class BenchPlug : public IPlugBase {
public:
    BenchPlug() : IPlugBase(PluginIdentity{"Bench", "Bench", "Bench", 0x010000, 1, 1, 300, 64, 2, 2, true, true})
    {
        for (int i = 0; i < NParams(); ++i)
            GetParam(i)->InitDoubleParam("p", 0.25, 0.0, 100.0, 0.01);
    }
};

// Makes a strip of n frames of w by h stacked vertically, opaque, with pixels varied by
// multiplying the index by a constant; Strip(32, 32, 65) is 32 by 2080, 66560 pixels.
std::shared_ptr<BitmapPixels> Strip(int w, int h, int n)
{
    auto p = std::make_shared<BitmapPixels>();
    p->width = w;
    p->height = h * n;
    p->argb.resize(static_cast<std::size_t>(w) * h * n);
    for (std::size_t i = 0; i < p->argb.size(); ++i)
        p->argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    return p;
}

// The fixed section and 18 panels of eight knobs, four menus and two
// switches each, with a highlight frame per panel: about the size of a full
// editor.
void Build(IGraphics& g, IPlugBase& plug)
{
    // The ids 1, 21 and 19 and the frame counts 65 and 2 match what main inserts into the
    // BitmapCache before it calls Build.
    g.AttachBackground(1, "resources/img/back.png");
    const IBitmap knob = g.LoadIBitmap(21, "resources/img/knob.png", 65);
    const IBitmap sw = g.LoadIBitmap(19, "resources/img/switch2orange.png", 2);
    // Seven fixed-section knobs in rows of four on parameters 288 to 294; i = 5 lands at x = 72, y
    // = 210.
    for (int i = 0; i < 7; ++i)
        g.AttachControl(new IWMKnobMultiControlText(&plug, 16 + 56 * (i % 4), 140 + 70 * (i / 4), 288 + i, knob));
    for (int pos = 0; pos < 18; ++pos) {
        // Panels 0 to 7 fill the top row from x = 256 to 1152; panels 8 to 17 fill the bottom row
        // at y = 350 from x = 0 to 1152.
        const int x = pos < 8 ? 128 * (pos + 2) : 128 * (pos - 8);
        const int y = pos < 8 ? 24 : 350;
        // Each panel owns 16 parameters from pos * 16: knobs on 0 to 7 in two columns, menus on 8
        // to 11. Panel 3, knob 5 sits at (464, 184) on parameter 53.
        for (int k = 0; k < 8; ++k)
            g.AttachControl(
                new IWMKnobMultiControlText(&plug, x + (k % 2 ? 80 : 16), y + 40 + 60 * (k / 2), pos * 16 + k, knob));
        for (int m = 0; m < 4; ++m)
            g.AttachControl(
                new IWMPopUpMenuControl(&plug, x + 18 + 60 * (m % 2), y + 4 + 14 * (m / 2), pos * 16 + 8 + m));
        for (int s = 0; s < 2; ++s)
            g.AttachControl(new IWMSwitchControl(&plug, x + 56 + 12 * s, y + 280, -1, sw));
        // The frame lies one pixel inside the panel's 128 by 300 cell.
        g.AttachControl(new IWMHilitControl(&plug, IRECT(x + 1, y + 1, x + 127, y + 299)));
    }
}

Window HostWindow(Display* host)
{
    // A mapped 1280 by 650 top-level window for the editor to open into. XSync waits until the
    // server has handled the map, so that work is not counted in the first open.
    const Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1280, 650, 0, 0, 0);
    XMapWindow(host, parent);
    XSync(host, False);
    return parent;
}

void* Handle(Window w)
{
    // OpenWindow takes a void* parent, so the X window id is widened through uintptr_t.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w));
}

// The plug-in object with its editor, as the library makes it.
void PluginEditorFigures()
{
    const int program = 2;
    double buildUs = 0;
    // Wraps the library's factory to time only the editor's construction inside the plug-in's
    // constructor. buildUs is captured by reference, so after each Tarnvale is made it holds that
    // object's editor time.
    const Tarnvale::EditorFactory timed = [&buildUs](Tarnvale& t) {
        const auto b0 = Clock::now();
        auto e = TarnvaleEditorFactory()(t);
        buildUs = Micros(Clock::now() - b0);
        return e;
    };
    const auto c0 = Clock::now();
    Tarnvale plug(nullptr, ModuleRegistry(), std::string(), timed);
    // This includes the editor build, so the printed pair reads as the whole and its share.
    const double constructUs = Micros(Clock::now() - c0);
    plug.FillEmptyPresets(kNumPrograms);
    plug.HostHasEffect();
    plug.SelectProgram(program);
    auto* editor = dynamic_cast<TarnvaleEditor*>(plug.GetEditorLink());
    IGraphics& g = editor->Graphics();
    std::printf("plug-in editor, program %d \"%s\":\n", program, plug.GetPresetName(program));
    std::printf("  first plug-in object with editor: %.0f us, of which the editor (bitmap table decoded) %.0f us\n",
                constructUs, buildUs);
    {
        const auto s0 = Clock::now();
        Tarnvale second(nullptr, ModuleRegistry(), std::string(), timed);
        std::printf("  second plug-in object with editor: %.0f us, of which the editor's fixed controls %.0f us\n",
                    Micros(Clock::now() - s0), buildUs);
    }

    // The idle and draw figures that follow run without a window; off-screen showing is switched
    // off again before the window figures.
    editor->ShowOffscreen(true);
    const auto r0 = Clock::now();
    editor->OnIdle();
    std::printf("  first idle step (panel rebuild, %d controls): %.0f us\n", g.NControls(), Micros(Clock::now() - r0));
    editor->OnIdle(); // retired controls deleted
    const auto d0 = Clock::now();
    // The first full redraw is timed alone, so the 20-draw average that follows leaves out its
    // one-time costs.
    g.DrawAll();
    std::printf("  first full redraw off screen (fonts loaded): %.0f us\n", Micros(Clock::now() - d0));
    const int draws = 20;
    const auto d1 = Clock::now();
    for (int i = 0; i < draws; ++i)
        g.DrawAll();
    std::printf("  full redraw off screen: %.0f us\n", Micros(Clock::now() - d1) / draws);
    const int idles = 5000;
    const auto i0 = Clock::now();
    for (int i = 0; i < idles; ++i)
        editor->OnIdle();
    std::printf("  idle step, nothing changed: %.2f us\n", Micros(Clock::now() - i0) / idles);
    editor->ShowOffscreen(false);

    // A null display pointer makes Xlib use $DISPLAY. Without a display the window figures are
    // skipped, but the off-screen figures are already printed.
    Display* host = XOpenDisplay(nullptr);
    if (!host) {
        std::printf("  no X display: window figures skipped (run under xvfb-run)\n");
        return;
    }
    const Window parent = HostWindow(host);
    const int cycles = 20;
    double openUs = 0, closeUs = 0;
    // Open and close are timed separately. The Idle call between them is not counted.
    for (int i = 0; i < cycles; ++i) {
        const auto o0 = Clock::now();
        if (!editor->OpenWindow(Handle(parent))) {
            std::printf("  the editor window could not be opened\n");
            break;
        }
        openUs += Micros(Clock::now() - o0);
        editor->Idle();
        const auto k0 = Clock::now();
        editor->CloseWindow();
        closeUs += Micros(Clock::now() - k0);
    }
    std::printf("  open window (connect, create, first full paint): %.0f us\n", openUs / cycles);
    std::printf("  close window: %.0f us\n", closeUs / cycles);
    // Reopened for the steady-state figure. The 50 untimed calls first let the window's start-up
    // events pass.
    editor->OpenWindow(Handle(parent));
    for (int i = 0; i < 50; ++i)
        editor->Idle(); // settle: expose, first ticks
    const auto w0 = Clock::now();
    for (int i = 0; i < idles; ++i)
        editor->Idle();
    std::printf("  host idle call, nothing changed, window open: %.2f us\n", Micros(Clock::now() - w0) / idles);
    editor->CloseWindow();
    // The editor closes its window before the parent is destroyed and the display connection
    // closed.
    XDestroyWindow(host, parent);
    XCloseDisplay(host);
}

// An Oscillator playing A3 into an Oscilloscope (10 ms window): the idle step
// that refreshes the scope's trace and repaints it, between the host's
// process calls of one idle period (about 30 Hz).
void RunningScopeFigures()
{
    constexpr double kRate = 44100.0;
    // 3 × 490 = 1470 frames at 44100 Hz is 33.3 ms, about one 30 Hz idle period.
    constexpr int kFrames = 490; // three calls per idle period
    Tarnvale plug(nullptr, ModuleRegistry(), std::string(), TarnvaleEditorFactory());
    plug.FillEmptyPresets(kNumPrograms);
    plug.HostHasEffect();
    vst::Effect* e = plug.GetEffect();
    // Opened, given the rate and block size, then switched on with mains value 1, all before any
    // process call.
    e->dispatcher(e, vst::kOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    e->dispatcher(e, vst::kSetBlockSize, 0, kFrames, nullptr, 0.0f);
    e->dispatcher(e, vst::kMainsChanged, 0, 1, nullptr, 0.0f);
    plug.InitProgram();
    plug.SetModuleType(0, kTypeOscillator, false, true);
    plug.SetModuleType(1, kTypeScopeTool, false, true);
    // Maps a plain value to normalized through the parameter's own range, then sets it as the
    // editor would.
    const auto setPlain = [&plug](int idx, double plain) {
        plug.SetParamFromEditor(idx, plug.GetParamEx(idx)->ParamNormalized(plain));
    };
    // Slot 1's parameters start at kParamsPerSlot. Its input A gets the position of slot 0's first
    // audio output in the voice source list.
    setPlain(kParamsPerSlot + ScopeToolFace::kInputA,
             plug.VoiceSources().PositionOfId(SignalSource::ModuleOutputId(0, kSignalAudio, 0), kSignalAudioOrMod));
    setPlain(kParamsPerSlot + ScopeToolFace::kTime, 10.0);
    auto* editor = dynamic_cast<TarnvaleEditor*>(plug.GetEditorLink());
    IGraphics& g = editor->Graphics();
    // The panels are rebuilt and drawn once before the note, so the first timed step does not
    // include the rebuild.
    editor->ShowOffscreen(true);
    editor->OnIdle();
    g.DrawAll();

    vst::SendNoteOn(e, 57);
    std::vector<double> in(kFrames), outL(kFrames), outR(kFrames);
    // Both input channels share one zero-filled buffer.
    double* ins[2] = {in.data(), in.data()};
    double* outs[2] = {outL.data(), outR.data()};

    std::vector<double> times;
    double first = 0;
    for (int i = 0; i < 300; ++i) {
        for (int k = 0; k < 3; ++k)
            e->processDoubleReplacing(e, ins, outs, kFrames);
        const auto t0 = Clock::now();
        editor->OnIdle();
        // Draw is used here, not the DrawAll of the full-redraw figures.
        g.Draw();
        times.push_back(Micros(Clock::now() - t0));
        if (i == 0)
            first = times.back();
    }
    // With 300 steps, the median is times[150], the 99 % figure times[297] and the worst
    // times[299].
    std::sort(times.begin(), times.end());
    std::printf("running scope (Oscillator into an Oscilloscope, a note held):\n");
    std::printf("  idle step with its repaint off screen: first %.1f us, median %.1f us, 99%% %.1f us, worst %.1f us\n",
                first, times[times.size() / 2], times[times.size() * 99 / 100], times.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && !std::strcmp(argv[1], "--audio"))
        return RunEditorAudioWait(argc > 2 ? std::atoi(argv[2]) : 5);
    PluginEditorFigures();
    RunningScopeFigures();
    std::printf("synthetic editor:\n");

    // Synthetic pixels are put under the ids Build loads: a uniform 1280 by 650 background, a
    // 65-frame 32 by 32 knob strip and a 2-frame 10 by 20 switch strip.
    auto& cache = BitmapCache::Instance();
    auto back = std::make_shared<BitmapPixels>();
    back->width = 1280;
    back->height = 650;
    back->argb.assign(1280u * 650u, 0xFF303030u);
    cache.Insert(1, back);
    cache.Insert(21, Strip(32, 32, 65));
    cache.Insert(19, Strip(10, 20, 2));

    BenchPlug plug;
    const auto t0 = Clock::now();
    // The build figure includes constructing IGraphics itself.
    IGraphics gui(&plug, 1280, 650, 25);
    Build(gui, plug);
    const auto t1 = Clock::now();
    std::printf("build: %d controls in %.0f us\n", gui.NControls(), Micros(t1 - t0));

    const int draws = 20;
    const auto d0 = Clock::now();
    for (int i = 0; i < draws; ++i)
        gui.DrawAll();
    std::printf("full redraw off screen: %.0f us\n", Micros(Clock::now() - d0) / draws);

    const int idles = 2000;
    auto now = Clock::now();
    // IdleAt is given time points 40 ms apart, so each step sees 40 ms pass however fast the loop
    // runs. The untimed first call sets the starting point.
    gui.IdleAt(now);
    const auto i0 = Clock::now();
    for (int i = 0; i < idles; ++i)
        gui.IdleAt(now += std::chrono::milliseconds(40));
    std::printf("idle step, nothing changed, no window: %.2f us\n", Micros(Clock::now() - i0) / idles);

    Display* host = XOpenDisplay(nullptr);
    if (!host) {
        std::printf("no X display: window figures skipped (run under xvfb-run)\n");
        return 0;
    }
    const Window parent = HostWindow(host);
    void* handle = Handle(parent);

    const int cycles = 20;
    double openUs = 0;
    double closeUs = 0;
    for (int i = 0; i < cycles; ++i) {
        const auto o0 = Clock::now();
        // Unlike the plug-in editor's loop, a failed open ends the program with 1 here, and the
        // open time stops before the untimed Idle.
        if (!gui.OpenWindow(handle)) {
            std::printf("the editor window could not be opened\n");
            return 1;
        }
        const auto o1 = Clock::now();
        gui.Idle();
        const auto c0 = Clock::now();
        gui.CloseWindow();
        closeUs += Micros(Clock::now() - c0);
        openUs += Micros(o1 - o0);
    }
    std::printf("open window (connect, create, first full paint): %.0f us\n", openUs / cycles);
    std::printf("close window: %.0f us\n", closeUs / cycles);

    gui.OpenWindow(handle);
    for (int i = 0; i < 50; ++i)
        gui.Idle(); // settle: expose, first ticks
    const auto w0 = Clock::now();
    for (int i = 0; i < idles; ++i)
        gui.Idle();
    std::printf("idle step, nothing changed, window open: %.2f us\n", Micros(Clock::now() - w0) / idles);

    // One knob turned per idle step: the redraw of a changed control.
    IControl* knob = gui.GetControl(10);
    const auto r0 = Clock::now();
    now = Clock::now();
    for (int i = 0; i < 200; ++i) {
        // (i % 64) / 64 runs 0, 1/64 … 63/64 and wraps to 0, so each step gives the knob a value
        // different from the last.
        knob->SetValueFromPlug((i % 64) / 64.0);
        gui.IdleAt(now += std::chrono::milliseconds(40));
    }
    // The average includes the SetValueFromPlug calls as well as the idle steps.
    std::printf("idle step redrawing one knob: %.1f us\n", Micros(Clock::now() - r0) / 200);
    gui.CloseWindow();
    XDestroyWindow(host, parent);
    XCloseDisplay(host);
    return 0;
}
