// The editor of the built plug-in library in a real X server (Xvfb): opened
// by the test host in a parent window, compared with an off-screen render,
// driven by XTest pointer events; the host reads what changed, and renders
// what the user built. Skipped when no display with XTest can be opened.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "tests/dsp/WavBuilder.h"
#include "modules/faces/OscROMplerFace.h"
#include "modules/faces/OscWavetableFace.h"
#include "editor/TarnvaleEditor.h"
#include "editor/controls/IWMScopeControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/ScopeToolFace.h"
#include "framework/graphics/IGraphics.h"
#include "modules/faces/ModuleTypeIds.h"
#include "plugin/EditorFactory.h"
#include "tests/host/Analysis.h"
#include "tools/host/TestHost.h"

// Xlib after the editor's headers (its macros clash with them).
#include "tests/framework/graphics/XTestHost.h"
#include "framework/graphics/x11/X11PopupMenu.h"
#include "tests/editor/LoadedPlugin.h"

namespace {

using tv::test::EditorWindow;
using tv::test::LoadedPlugin;
using tv::test::MenuLevels;
using tv::test::MenuRow;
using tv::test::SlotsChunk;
using tv::test::TestHost;
using tv::test::XTestHost;

constexpr int kW = 1280;
constexpr int kH = 650;

// The plug-in's begin-edit, automation and end-edit messages as text, a run
// of changes of one parameter as one "A": "B291 A291 E291".
std::string Edits(const TestHost& host)
{
    std::string out;
    std::string last;
    for (const tv::test::ParamMessage& m : host.ParamMessages()) {
        const char* kind = m.opcode == vst::kHostBeginEdit ? "B" : m.opcode == vst::kHostEndEdit ? "E" : "A";
        const std::string item = kind + std::to_string(m.index);
        if (item != last || *kind != 'A')
            out += (out.empty() ? "" : " ") + item;
        last = item;
    }
    return out;
}

int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

class EditorWindowTest : public ::testing::Test {
protected:
    bool Open(LoadedPlugin& p, XTestHost& x)
    {
        if (!p.host.OpenEditor(x.ParentHandle()))
            return false;
        // Mapped, panels built and painted.
        return p.IdleUntil([&] { return x.Children(x.parent) == 1; }) && (p.IdleFor(300), true);
    }
    // Clicks a root point with XTest; the editor's idle calls run meanwhile.
    void ClickRoot(LoadedPlugin& p, int x, int y)
    {
        XTestFakeMotionEvent(xhost.display, -1, x, y, 0);
        XSync(xhost.display, False);
        p.IdleFor(60);
        xhost.Button(1, true);
        xhost.Button(1, false);
    }

    tv::test::TempHome home;
    XTestHost xhost;
};

TEST_F(EditorWindowTest, TheHostOpensTheEditorAndItsScreenshotEqualsTheOffscreenRender)
{
    TV_REQUIRE_DISPLAY(xhost);
    LoadedPlugin plug(0); // a factory program
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    const auto rect = plug.host.EditorRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->right - rect->left, kW);
    EXPECT_EQ(rect->bottom - rect->top, kH);
    xhost.Move(600, 1000); // the pointer away from the editor
    ASSERT_TRUE(Open(plug, xhost));
    const Window w = EditorWindow(xhost);
    ASSERT_NE(w, 0u);
    const std::vector<std::uint32_t> shot = xhost.Screenshot(w, kW, kH);
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(kW) * kH);
    if (xhost.Depth() < 24)
        GTEST_SKIP() << "screen depth below 24 bits";

    // The same program in an editor of this process, drawn off screen.
    auto local = tv::test::NewPlugin(nullptr, tv::test::TestSettingsFile(), TarnvaleEditorFactory());
    local->FillEmptyPresets(kNumPrograms);
    local->HostHasEffect();
    auto* editor = dynamic_cast<TarnvaleEditor*>(local->GetEditorLink());
    ASSERT_NE(editor, nullptr);
    editor->ShowOffscreen(true);
    editor->OnIdle();
    editor->Graphics().DrawAll();
    ASSERT_GT(editor->Graphics().NControls(), TarnvaleEditor::kFixedControls + 1); // the program's panels

    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            differing += shot[static_cast<std::size_t>(y) * kW + x] != (editor->Graphics().PixelAt(x, y) & 0xFFFFFFu);
    // Text may differ by a glyph pixel; the layout may not.
    EXPECT_LT(differing, kW * kH / 200) << differing << " pixels differ";
    RecordProperty("differing_pixels", differing);
    auto probe = [&](int x, int y) {
        return shot[static_cast<std::size_t>(y) * kW + x] == (editor->Graphics().PixelAt(x, y) & 0xFFFFFFu);
    };
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {5, 5}, {32, 156}, {160, 224}, {115, 150}, {96, 216}, {300, 200}, {700, 500}, {1279, 649}, {64, 400}})
        EXPECT_TRUE(probe(x, y)) << x << "," << y;
}

TEST_F(EditorWindowTest, ClicksAndDragsChangeTheParametersTheHostReadsBetweenBeginAndEndEdit)
{
    TV_REQUIRE_DISPLAY(xhost);
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    plug.host.SetParameter(kParamVolume, 0.25f);
    ASSERT_TRUE(Open(plug, xhost));
    plug.host.ClearRecords();

    // Drag the volume knob 48 pixels up: +48 / (48 x 4).
    xhost.Move(160, 230);
    xhost.Button(1, true);
    for (int y = 226; y >= 182; y -= 4) {
        xhost.Move(160, y);
        plug.host.EditorIdle();
    }
    xhost.Button(1, false);
    ASSERT_TRUE(plug.IdleUntil([&] { return std::abs(plug.host.GetParameter(kParamVolume) - 0.5f) < 1e-6f; }))
        << plug.host.GetParameter(kParamVolume);
    // One edit: begun before the first change, ended after the release.
    EXPECT_GT(plug.host.Automations().size(), 2u);
    EXPECT_EQ(Edits(plug.host), "B291 A291 E291");

    // A click on the output trigger switch, a wheel notch on the glide knob:
    // an edit of one change each.
    plug.host.ClearRecords();
    const float trigger = plug.host.GetParameter(kParamOutTrigger);
    xhost.Click(18, 286);
    ASSERT_TRUE(plug.IdleUntil([&] { return plug.host.GetParameter(kParamOutTrigger) != trigger; }));
    plug.IdleFor(50);
    EXPECT_EQ(Edits(plug.host), "B292 A292 E292");
    plug.host.SetParameter(kParamPortamento, 0.5f);
    plug.host.ClearRecords();
    xhost.Click(84, 156, 4); // wheel up: 10 steps of 0.001
    ASSERT_TRUE(plug.IdleUntil([&] { return plug.host.GetParameter(kParamPortamento) > 0.5f; }));
    EXPECT_NEAR(plug.host.GetParameter(kParamPortamento), 0.51f, 1e-6f);
    EXPECT_EQ(plug.host.ParamMessages().size(), 3u);
    EXPECT_EQ(Edits(plug.host), "B298 A298 E298");
}

TEST_F(EditorWindowTest, EscapeClosesAMenuAndTheNextClickOpensAnotherHeadersMenu)
{
    TV_REQUIRE_DISPLAY(xhost);
    LoadedPlugin plug(0);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    const auto chunk = plug.host.GetChunk(true);
    ASSERT_TRUE(Open(plug, xhost));
    std::vector<IRECT> levels;
    for (int position : {0, 1}) {
        SCOPED_TRACE(position);
        // The name of the position's header: its type menu, under the header.
        const int x = 256 + 128 * position + 74;
        xhost.Click(x, 12);
        ASSERT_TRUE(plug.IdleUntil([&] { return (levels = MenuLevels(xhost)).size() == 1; }));
        EXPECT_EQ(levels[0].L, 256 + 128 * position + 16);
        xhost.Key(XK_Escape);
        ASSERT_TRUE(plug.IdleUntil([&] { return MenuLevels(xhost).empty(); }));
    }
    plug.IdleFor(100);
    plug.host.Render(512);
    EXPECT_EQ(plug.host.GetChunk(true), chunk); // nothing chosen
}

TEST_F(EditorWindowTest, OpenCloseCyclesAndTwoInstancesLeaveNothingBehind)
{
    TV_REQUIRE_DISPLAY(xhost);
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    const int fdsBefore = OpenDescriptors();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(plug.host.OpenEditor(xhost.ParentHandle())) << i;
        plug.IdleFor(20);
        if (i % 5 == 0) {
            xhost.Click(330, 12); // a menu open while the window closes
            plug.IdleFor(50);
        }
        plug.host.CloseEditor();
        XSync(xhost.display, False);
        EXPECT_EQ(xhost.Children(xhost.parent), 0u) << i;
        EXPECT_TRUE(MenuLevels(xhost).empty()) << i;
    }
    EXPECT_EQ(OpenDescriptors(), fdsBefore);

    // Two instances open at once, each in its own host window.
    XTestHost xhost2(kW, kH, 0, 660);
    LoadedPlugin plug2(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug2.ok);
    ASSERT_TRUE(Open(plug, xhost));
    ASSERT_TRUE(Open(plug2, xhost2));
    const float a = plug.host.GetParameter(kParamOutTrigger);
    const float b = plug2.host.GetParameter(kParamOutTrigger);
    xhost.Click(18, 286);
    ASSERT_TRUE(plug.IdleUntil([&] { return plug.host.GetParameter(kParamOutTrigger) != a; }));
    plug2.IdleFor(100);
    EXPECT_EQ(plug2.host.GetParameter(kParamOutTrigger), b);
    XTestFakeMotionEvent(xhost.display, -1, 18, 660 + 286, 0);
    xhost.Button(1, true);
    xhost.Button(1, false);
    ASSERT_TRUE(plug2.IdleUntil([&] { return plug2.host.GetParameter(kParamOutTrigger) != b; }));
    plug2.host.CloseEditor();
    plug.host.CloseEditor();
    XSync(xhost.display, False);
    EXPECT_EQ(xhost.Children(xhost.parent), 0u);
    EXPECT_EQ(xhost2.Children(xhost2.parent), 0u);
}

TEST_F(EditorWindowTest, ASlotTypeAndAnInputSourceChosenWithClicksChangeTheSound)
{
    TV_REQUIRE_DISPLAY(xhost);
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    auto note = [&] {
        plug.host.SendMidi({{0, {0x90, 57, 100}}});
        auto out = plug.host.Render(8192);
        plug.host.SendMidi({{0, {0x80, 57, 0}}});
        plug.host.Render(8192);
        return out;
    };
    EXPECT_LT(tv::test::Peak(note()[0]), 1e-6);
    ASSERT_TRUE(Open(plug, xhost));

    // The name of position 0's header: the type menu; Oscillators > Oscillator.
    xhost.Click(330, 12);
    std::vector<IRECT> levels;
    ASSERT_TRUE(plug.IdleUntil([&] { return (levels = MenuLevels(xhost)).size() == 1; }));
    plug.IdleFor(350);
    const auto [ox, oy] = MenuRow(levels[0], 1);
    XTestFakeMotionEvent(xhost.display, -1, ox, oy, 0);
    XSync(xhost.display, False);
    ASSERT_TRUE(plug.IdleUntil([&] { return (levels = MenuLevels(xhost)).size() == 2; }));
    const IRECT sub = levels[0].L > levels[1].L ? levels[0] : levels[1];
    const auto [sx, sy] = MenuRow(sub, 0);
    ClickRoot(plug, sx, sy);
    ASSERT_TRUE(plug.IdleUntil([&] { return MenuLevels(xhost).empty(); }));

    // The engine runs the request at the next process call, the panel follows.
    plug.host.Render(512);
    plug.IdleFor(200);
    EXPECT_LT(tv::test::Peak(note()[0]), 1e-6); // nothing feeds the outputs yet

    // Voices Sum Left: the new Oscillator, the menu's second item.
    xhost.Click(90, 212);
    ASSERT_TRUE(plug.IdleUntil([&] { return (levels = MenuLevels(xhost)).size() == 1; }));
    plug.IdleFor(350);
    const auto [vx, vy] = MenuRow(levels[0], 1);
    ClickRoot(plug, vx, vy);
    ASSERT_TRUE(plug.IdleUntil([&] { return MenuLevels(xhost).empty(); }));
    plug.IdleFor(100);

    const auto out = note();
    EXPECT_GT(tv::test::Rms(out[0]), 0.01);
    const double f = tv::test::EstimateFundamental(std::span<const float>(out[0]).subspan(2048, 4096), 44100.0);
    EXPECT_NEAR(tv::test::Cents(f, tv::test::NoteFrequency(57)), 0.0, 10.0) << f;
    EXPECT_LT(tv::test::Peak(out[1]), 1e-6); // only the left sum was chosen
}

// MIDI learn armed with the editor's learn button binds the parameter the host
// changed last, in the order of its setParameter calls; "Voices" too, whose
// change sends every parameter to the voices again.

// How many keys of a chord struck at once sound (each key's fundamental is no
// harmonic of another's): as many as there are voices, up to three.
int SoundingKeys(LoadedPlugin& p)
{
    constexpr std::uint8_t kChord[] = {48, 55, 64};
    std::vector<tv::test::MidiMessage> on, off;
    for (std::uint8_t k : kChord) {
        on.push_back({0, {0x90, k, 100}});
        off.push_back({0, {0x80, k, 0}});
    }
    p.host.SendMidi(on);
    const auto out = p.host.Render(8192);
    p.host.SendMidi(off);
    p.host.Render(4096);
    const std::span<const float> held = std::span<const float>(out[0]).subspan(2048);
    double level[std::size(kChord)], top = 0.0;
    for (std::size_t i = 0; i < std::size(kChord); ++i)
        top = std::max(top, level[i] = tv::test::GoertzelMagnitude(held, 44100.0, tv::test::NoteFrequency(kChord[i])));
    return static_cast<int>(
        std::count_if(std::begin(level), std::end(level), [&](double l) { return l > 0.25 * top; }));
}

TEST_F(EditorWindowTest, MidiLearnBindsTheParameterTheHostChangedLast)
{
    TV_REQUIRE_DISPLAY(xhost);
    // An Oscillator on the voices' left sum, 1 voice.
    const std::vector<std::uint8_t> chunk =
        SlotsChunk({kTypeOscillator}, [](tv::test::Engine& e) { tv::test::SetPlain(e, kParamVoicesSumLeft, 1.0); });
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> sets; // the host's setParameter calls
        int bound;
    };
    const Case cases[] = {
        {"Volume, then Voices", {{kParamVolume, 0.25f}, {kParamVoices, 0.3f}}, kParamVoices},
        {"Voices, then Volume", {{kParamVoices, 0.3f}, {kParamVolume, 0.25f}}, kParamVolume},
        {"Volume, Voices, Volume again",
         {{kParamVolume, 0.25f}, {kParamVoices, 0.3f}, {kParamVolume, 0.3f}},
         kParamVolume},
        {"Voices, Volume, Voices again",
         {{kParamVoices, 0.3f}, {kParamVolume, 0.25f}, {kParamVoices, 0.4f}},
         kParamVoices},
        {"Voices alone, to a new count", {{kParamVoices, 0.1f}}, kParamVoices},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
        ASSERT_TRUE(plug.ok) << plug.host.Error();
        ASSERT_GT(plug.host.SetChunk(chunk, true), 0);
        ASSERT_TRUE(Open(plug, xhost));
        const auto learnButton = [&] { return xhost.Screenshot(EditorWindow(xhost), 250, 80); };
        const std::vector<std::uint32_t> disarmed = learnButton();
        xhost.Click(216, 65);
        ASSERT_TRUE(plug.IdleUntil([&] { return learnButton() != disarmed; })) << "not armed";

        for (const auto& [index, value] : c.sets)
            plug.host.SetParameter(index, value);
        plug.host.SendMidi({{0, {0xB0, 20, 127}}}); // the controller learnt
        plug.host.Process(512);
        // Now it sets the parameter bound, and only that one.
        std::vector<float> before;
        for (int i = 0; i < kNumHostParams; ++i)
            before.push_back(plug.host.GetParameter(i));
        plug.host.SendMidi({{0, {0xB0, 20, 0}}});
        plug.host.Process(512);
        for (int i = 0; i < kNumHostParams; ++i)
            EXPECT_EQ(plug.host.GetParameter(i), i == c.bound ? 0.0f : before[static_cast<std::size_t>(i)]) << i;
        if (c.bound == kParamVoices) {
            EXPECT_EQ(SoundingKeys(plug), 1);
            plug.host.SendMidi({{0, {0xB0, 20, 127}}}); // 64 voices
            plug.host.Process(512);
            EXPECT_EQ(SoundingKeys(plug), 3);
        }
        plug.host.CloseEditor();
    }
}

// The modulator, sequencer and effect panels through the built library.

// The top-left corner of panel position p: eight in the upper row, ten below.
std::pair<int, int> PanelCorner(int position)
{
    return position < 8 ? std::pair{256 + 128 * position, 24} : std::pair{128 * (position - 8), 350};
}

TEST_F(EditorWindowTest, AKnobDragOnEachModulatorSequencerAndEffectPanelChangesTheParameterTheHostReads)
{
    TV_REQUIRE_DISPLAY(xhost);
    // One slot per type, slot i at position i, and the block parameter (at
    // its knob) that a drag moves; the Beat Seq. has no knob: a click on its
    // line A's first step.
    struct Drag {
        int type, block, x, y;
    };
    const Drag drags[] = {
        {kTypeLFO, 3, 16, 136},
        {kTypeLFO2, 3, 80, 64},
        {kTypeSHNoise, 2, 16, 168},
        {kTypeModDelay, 5, 80, 96},
        {kTypeSequencer, 5, 16, 80},
        {kTypeSeqSwitch, 0, 16, 26},
        {kTypeAudioSwitch, 0, 16, 26},
        {kTypeSeqClock, 0, 16, 26},
        {kTypeDelayLine, 2, 80, 24},
        {kTypeBbdDelay, 6, 80, 168},
        {kTypeStereoBbdDelay, 10, 16, 248},
        {kTypeReverb, 5, 80, 104},
        {kTypePhaser, 4, 16, 104},
        {kTypeBeatSeq, 5, 19, 83},
    };
    std::vector<std::uint8_t> chunk;
    {
        tv::test::Engine e;
        e->InitProgram();
        for (int i = 0; i < static_cast<int>(std::size(drags)); ++i) {
            e->SetModuleType(i, drags[i].type, false, true);
            ASSERT_EQ(e->PanelOrder(i), i);
        }
        void* data = nullptr;
        const vst::intptr size = e.Dispatch(vst::kGetChunk, 1, 0, &data);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    }
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_GT(plug.host.SetChunk(chunk, true), 0);
    ASSERT_TRUE(Open(plug, xhost));
    for (int i = 0; i < static_cast<int>(std::size(drags)); ++i) {
        const Drag& d = drags[i];
        SCOPED_TRACE("type " + std::to_string(d.type));
        const int param = i * kParamsPerSlot + d.block;
        const float before = plug.host.GetParameter(param);
        const auto [px, py] = PanelCorner(i);
        const int x = px + d.x + 8, y = py + d.y + 8;
        plug.host.ClearRecords();
        xhost.Move(x, y);
        xhost.Button(1, true);
        if (d.type != kTypeBeatSeq)
            for (int dy = 4; dy <= 48; dy += 4) {
                xhost.Move(x, y - dy);
                plug.host.EditorIdle();
            }
        xhost.Button(1, false);
        ASSERT_TRUE(plug.IdleUntil([&] { return plug.host.GetParameter(param) > before; }))
            << plug.host.GetParameter(param);
        EXPECT_EQ(Edits(plug.host),
                  "B" + std::to_string(param) + " A" + std::to_string(param) + " E" + std::to_string(param));
    }
    EXPECT_FLOAT_EQ(plug.host.GetParameter(13 * kParamsPerSlot + 5), 1.0f / 65536.0f); // step 1 of line A
}

TEST_F(EditorWindowTest, ASequencerPlayingOnTheHostsTempoMovesItsStepLed)
{
    TV_REQUIRE_DISPLAY(xhost);
    LoadedPlugin plug(15); // "Seq Bass 1/16": a Sequencer in slot 0 on the 1/16 tempo gate
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_TRUE(Open(plug, xhost));
    const Window w = EditorWindow(xhost);
    ASSERT_NE(w, 0u);
    if (xhost.Depth() < 24)
        GTEST_SKIP() << "screen depth below 24 bits";

    // 120 BPM, playing from the start; a key held.
    constexpr double kRate = 44100.0, kSamplesPerBeat = kRate / 2.0;
    double position = 0.0;
    auto play = [&](int frames) {
        for (int done = 0; done < frames; done += 441) {
            vst::TimeInfo& t = plug.host.TimeInfo();
            t.sampleRate = kRate;
            t.samplePos = position;
            t.ppqPos = position / kSamplesPerBeat;
            t.tempo = 120.0;
            t.flags = vst::kTempoValid | vst::kPpqPosValid | vst::kTransportPlaying;
            plug.host.Process(441);
            position += 441.0;
        }
    };
    plug.host.SendMidi({{0, {0x90, 45, 100}}});
    // The lit step LED in a screenshot: the one of the eight whose centre
    // differs from the other seven (which show the panel's printed sockets).
    auto litStep = [&] {
        plug.IdleFor(150); // display refresh and paint
        const std::vector<std::uint32_t> shot = xhost.Screenshot(w, kW, kH);
        std::uint32_t px[8];
        for (int i = 0; i < 8; ++i) {
            const int x = 256 + (i < 4 ? 48 : 112) + 4, y = 24 + 75 + 56 * (i % 4) + 4;
            px[i] = shot[static_cast<std::size_t>(y) * kW + x];
        }
        int lit = -1;
        for (int i = 0; i < 8; ++i) {
            int same = 0;
            for (int k = 0; k < 8; ++k)
                same += px[k] == px[i];
            if (same == 1)
                lit = lit < 0 ? i : -2;
        }
        return lit;
    };
    play(13230); // 0.3 s: beat 0.6, the third sixteenth
    const int first = litStep();
    play(11025); // 250 ms later: two sixteenths on
    const int second = litStep();
    ASSERT_GE(first, 0);
    EXPECT_EQ(second, (first + 2) % 8);
}

// An item of a two-level menu opened by a click at (x, y): the first
// level's row `row` opens a submenu, whose row `subRow` is clicked.
void ChooseFromSubmenu(LoadedPlugin& p, XTestHost& x, int clickX, int clickY, int row, int subRow,
                       const std::function<void(int, int)>& clickRoot)
{
    x.Click(clickX, clickY);
    std::vector<IRECT> levels;
    ASSERT_TRUE(p.IdleUntil([&] { return (levels = MenuLevels(x)).size() == 1; }));
    p.IdleFor(350);
    const auto [ox, oy] = MenuRow(levels[0], row);
    XTestFakeMotionEvent(x.display, -1, ox, oy, 0);
    XSync(x.display, False);
    ASSERT_TRUE(p.IdleUntil([&] { return (levels = MenuLevels(x)).size() == 2; }));
    const IRECT sub = levels[0].L > levels[1].L ? levels[0] : levels[1];
    const auto [sx, sy] = MenuRow(sub, subRow);
    clickRoot(sx, sy);
    ASSERT_TRUE(p.IdleUntil([&] { return MenuLevels(x).empty(); }));
    p.host.Render(512); // a slot request runs, the panels follow
    p.IdleFor(300);
}

// The lag (within lo..hi) at which a signal best repeats itself.
int RepeatLag(std::span<const float> x, int lo, int hi)
{
    int best = lo;
    double bestScore = -1e300;
    for (int lag = lo; lag <= hi; ++lag) {
        double score = 0.0;
        for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < x.size(); ++i)
            score -= std::abs(x[i] - x[i + static_cast<std::size_t>(lag)]);
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

TEST_F(EditorWindowTest, FilePanelsLoadAChosenSampleThatPlaysAndWhoseLoopANudgeChanges)
{
    TV_REQUIRE_DISPLAY(xhost);
    // The desktop's chooser answers with a one-second sample: a 441 Hz tone,
    // then noise, whose loop repeats with the loop's length.
    constexpr int kFrames = 44100;
    constexpr double kLast = kFrames - 1; // n at the host rate
    tv::test::TempFolder files;
    const std::string sample = (files.Path() / "Loop.wav").string();
    {
        std::vector<std::int32_t> v(kFrames);
        std::uint32_t noise = 1;
        for (int i = 0; i < kFrames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            v[static_cast<std::size_t>(i)] =
                i < kFrames / 2 ? static_cast<std::int32_t>(12000 * std::sin(2 * M_PI * 441.0 * i / 44100.0))
                                : static_cast<std::int32_t>(noise >> 20) - 2048;
        }
        const auto bytes = wavtest::SimpleWav(1, 1, 44100, 16, wavtest::IntegerSamples(v, 16));
        std::ofstream(sample, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::string chooser = (files.Path() / "zenity").string();
        std::ofstream(chooser) << "#!/bin/sh\necho '" << sample << "'\n";
        chmod(chooser.c_str(), 0755);
    }
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (files.Path().string() + ":" + savedPath).c_str(), 1);
    struct RestorePath {
        std::string path;
        ~RestorePath() { setenv("PATH", path.c_str(), 1); }
    } restore{savedPath};

    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_TRUE(Open(plug, xhost));
    const auto clickRoot = [&](int x, int y) { ClickRoot(plug, x, y); };
    // Sample Player at position 0 (slot 0): Oscillators > its sixth item;
    // its trigger the voice trigger; the voices' left sum its left output.
    ChooseFromSubmenu(plug, xhost, 330, 12, 1, 5, clickRoot);
    ChooseFromSubmenu(plug, xhost, 310, 180, 1, 2, clickRoot);
    ChooseFromSubmenu(plug, xhost, 90, 212, 1, 0, clickRoot);

    // The file field (270, 48, 370, 64): the chosen file reaches the slot,
    // whose state the host saves.
    xhost.Click(300, 55);
    auto holdsSample = [&] {
        const std::vector<std::uint8_t> chunk = plug.host.GetChunk(true);
        const std::string name = "Loop.wav";
        return std::search(chunk.begin(), chunk.end(), name.begin(), name.end()) != chunk.end();
    };
    ASSERT_TRUE(plug.IdleUntil(holdsSample, 5000));

    // The root key (60) plays the sample at its own pitch.
    auto play = [&](int frames) {
        plug.host.SendMidi({{0, {0x90, 60, 100}}});
        auto out = plug.host.Render(frames);
        plug.host.SendMidi({{0, {0x80, 60, 0}}});
        plug.host.Render(4096);
        return out[0];
    };
    {
        const std::vector<float> out = play(16384);
        ASSERT_GT(tv::test::Rms(out), 0.01);
        const double f = tv::test::EstimateFundamental(std::span<const float>(out).subspan(4096, 8192), 44100.0);
        EXPECT_NEAR(tv::test::Cents(f, 441.0), 0.0, 5.0) << f;
    }

    // A right click on the start knob opens the loop editor; its right
    // window's +10 button moves the start by 10 samples: one edit of index 4.
    plug.host.ClearRecords();
    xhost.Click(315, 110, 3);
    plug.IdleFor(100);
    xhost.Click(370, 248);
    ASSERT_TRUE(plug.IdleUntil([&] { return plug.host.GetParameter(OscROMplerFace::kStart) > 0.0f; }));
    EXPECT_NEAR(plug.host.GetParameter(OscROMplerFace::kStart), 10.0 / kLast, 1e-6);
    EXPECT_EQ(Edits(plug.host), "B4 A4 E4");
    xhost.Click(370, 146); // its close box
    plug.IdleFor(100);

    // Loop "On" over 2000 samples of the noise: the output repeats every
    // 2000 samples; the loop view's left +10 button (the loop end) makes it 2010.
    plug.host.SetParameter(OscROMplerFace::kLoop, 0.5f);
    plug.host.SetParameter(OscROMplerFace::kLoopStart, 0.6f);
    const double loopStart = std::floor(kLast * static_cast<double>(0.6f));
    plug.host.SetParameter(OscROMplerFace::kLoopEnd, static_cast<float>((loopStart + 2000.5) / kLast));
    const double loopEnd = std::floor(kLast * static_cast<double>(plug.host.GetParameter(OscROMplerFace::kLoopEnd)));
    auto loopLength = [&] {
        const std::vector<float> out = play(3 * kFrames / 2);
        return RepeatLag(std::span<const float>(out).last(12000), 1900, 2100);
    };
    EXPECT_NEAR(loopLength(), loopEnd - loopStart, 1.0);
    xhost.Click(353, 218, 3); // the loop end knob: the loop view at (263, 77)
    plug.IdleFor(100);
    const float before = plug.host.GetParameter(OscROMplerFace::kLoopEnd);
    xhost.Click(302, 184); // its left window's +10
    ASSERT_TRUE(plug.IdleUntil([&] { return plug.host.GetParameter(OscROMplerFace::kLoopEnd) > before; }));
    EXPECT_NEAR(loopLength(), loopEnd + 10 - loopStart, 1.0);
}

TEST_F(EditorWindowTest, AKnobDragOnEachFilePanelChangesTheParameterTheHostReads)
{
    TV_REQUIRE_DISPLAY(xhost);
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_TRUE(Open(plug, xhost));
    const auto clickRoot = [&](int x, int y) { ClickRoot(plug, x, y); };
    // Sample Player at position 0 (slot 0), Wavetable Osc. at position 1 (slot 1).
    ChooseFromSubmenu(plug, xhost, 330, 12, 1, 5, clickRoot);
    ChooseFromSubmenu(plug, xhost, 458, 12, 1, 4, clickRoot);
    struct Drag {
        int x, y; // on the knob's picture
        int param;
    };
    const Drag drags[] = {
        {256 + 14 + 12, 24 + 80 + 12, OscROMplerFace::kTune},
        {256 + 52 + 12, 24 + 80 + 12, OscROMplerFace::kStart},
        {384 + 80 + 16, 24 + 164 + 16, kParamsPerSlot + OscWavetableFace::kPositionModDepth},
        {384 + 16 + 16, 24 + 64 + 16, kParamsPerSlot + OscWavetableFace::kCoarse},
    };
    for (const Drag& d : drags) {
        plug.host.ClearRecords();
        const float before = plug.host.GetParameter(d.param);
        xhost.Move(d.x, d.y);
        xhost.Button(1, true);
        for (int y = d.y - 4; y >= d.y - 40; y -= 4) {
            xhost.Move(d.x, y);
            plug.host.EditorIdle();
        }
        xhost.Button(1, false);
        EXPECT_TRUE(plug.IdleUntil([&] { return plug.host.GetParameter(d.param) > before; })) << d.param;
        plug.IdleFor(50);
        EXPECT_EQ(Edits(plug.host),
                  "B" + std::to_string(d.param) + " A" + std::to_string(d.param) + " E" + std::to_string(d.param));
    }
}

TEST_F(EditorWindowTest, AKnobDragOnEachToolAndProcessorPanelChangesTheParameterTheHostReads)
{
    TV_REQUIRE_DISPLAY(xhost);
    // The 18 types of these panels fill the 18 positions.
    const std::vector<int> types = {
        kTypeAmplifier, kTypeMixer,     kTypeStereoMixer, kTypeBlender,   kTypeSignalProc,  kTypeRing,
        kTypeAudioSH,   kTypeHilbert,   kTypeBitReducer,  kTypeSaturator, kTypeVoltageProc, kTypeSampleDelay,
        kTypeLAGAdder,  kTypeScopeTool, kTypeGateTools,   kTypeKeyGate,   kTypeKeyMod,      kTypeKeySignal};
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_GT(plug.host.SetChunk(SlotsChunk(types), true), 0);
    ASSERT_TRUE(Open(plug, xhost));

    int dragged = 0;
    for (std::size_t slot = 0; slot < types.size(); ++slot) {
        // The panel's first knob (the Sample Delay and the keyed panels have none).
        const panels::PanelLayoutTable* table = PanelLayoutFor(types[slot]);
        ASSERT_NE(table, nullptr);
        const panels::PanelEntry* knob = nullptr;
        for (const panels::PanelEntry& e : table->entries)
            if (!knob && e.widget == panels::Widget::kKnob)
                knob = &e;
        if (!knob)
            continue;
        SCOPED_TRACE("type " + std::to_string(types[slot]));
        const int param = static_cast<int>(slot) * kParamsPerSlot + knob->param;
        const float before = plug.host.GetParameter(param);
        const auto [px, py] = PanelCorner(static_cast<int>(slot));
        const int x = px + knob->x + 16, y = py + knob->y + 16;
        const int step = before > 0.5f ? 4 : -4; // towards the far end
        xhost.Move(x, y);
        plug.IdleFor(30);
        xhost.Button(1, true);
        for (int i = 1; i <= 6; ++i) {
            xhost.Move(x, y + i * step);
            plug.host.EditorIdle();
        }
        xhost.Button(1, false);
        EXPECT_TRUE(plug.IdleUntil([&] { return plug.host.GetParameter(param) != before; }, 2000))
            << "parameter " << param << " stays at " << before;
        ++dragged;
    }
    EXPECT_EQ(dragged, 14);
}

TEST_F(EditorWindowTest, ALiveScopeDrawsTheWaveWhileANotePlays)
{
    TV_REQUIRE_DISPLAY(xhost);
    // An Oscillator at position 0 into the scope's input A at position 1.
    const auto chunk = SlotsChunk({kTypeOscillator, kTypeScopeTool}, [](tv::test::Engine& e) {
        const int position =
            e->VoiceSources().PositionOfId(SignalSource::ModuleOutputId(0, kSignalAudio, 0), kSignalAudioOrMod);
        tv::test::SetPlain(e, kParamsPerSlot + ScopeToolFace::kInputA, position);
        tv::test::SetPlain(e, kParamsPerSlot + ScopeToolFace::kTime, 10.0); // two periods of A3
    });
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_GT(plug.host.SetChunk(chunk, true), 0);
    xhost.Move(600, 1000);
    ASSERT_TRUE(Open(plug, xhost));
    const Window w = EditorWindow(xhost);
    ASSERT_NE(w, 0u);
    if (xhost.Depth() < 24)
        GTEST_SKIP() << "screen depth below 24 bits";

    // The display at (9, 106, 119, 215) of position 1 (a printed screen of a
    // greenish tint). Lines are drawn anti-aliased: a pixel of a trace is one
    // tinted towards its colour.
    const auto [px, py] = PanelCorner(1);
    const IRECT screen(px + 9, py + 106, px + 119, py + 215);
    auto orange = [](std::uint32_t p) {
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        return r > g + 30 && g > b + 30;
    };
    auto greenness = [](std::uint32_t p) {
        return static_cast<int>((p >> 8) & 255) - static_cast<int>((p >> 16) & 255);
    };
    auto at = [&](const std::vector<std::uint32_t>& shot, int x, int y) {
        return shot[static_cast<std::size_t>(y) * kW + x];
    };
    const std::vector<std::uint32_t> paused = xhost.Screenshot(w, kW, kH);
    int pausedPixels = 0;
    for (int y = screen.T; y < screen.B; ++y)
        for (int x = screen.L; x < screen.R; ++x)
            pausedPixels += orange(at(paused, x, y));
    EXPECT_GT(pausedPixels, 60); // the flat line and "PAUSED"

    plug.host.SendMidi({{0, {0x90, 57, 100}}});
    for (int i = 0; i < 40; ++i) {
        plug.host.Render(512);
        plug.IdleFor(10);
    }
    // A wave, not a flat line: pixels turned green on most rows; no "PAUSED".
    const std::vector<std::uint32_t> live = xhost.Screenshot(w, kW, kH);
    int rows = 0, livePaused = 0;
    for (int y = screen.T; y < screen.B; ++y) {
        bool traced = false;
        for (int x = screen.L; x < screen.R; ++x) {
            traced = traced || greenness(at(live, x, y)) > greenness(at(paused, x, y)) + 30;
            livePaused += orange(at(live, x, y));
        }
        rows += traced;
    }
    EXPECT_GT(rows, 60);
    EXPECT_EQ(livePaused, 0);
    plug.host.SendMidi({{0, {0x80, 57, 0}}});
    plug.host.Render(512);
}

} // namespace
