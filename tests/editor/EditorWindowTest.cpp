// The editor of the built plug-in library in a real X server (Xvfb): opened
// by the test host in a parent window, compared with an off-screen render,
// driven by XTest pointer events; the host reads what changed, and renders
// what the user built. Skipped when no display with XTest can be opened.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/EngineFixture.h"
#include "editor/TarnvaleEditor.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/EditorFactory.h"
#include "tests/host/Analysis.h"
#include "tests/host/TestHost.h"

// Xlib after the editor's headers (its macros clash with them).
#include "framework/graphics/XTestHost.h"
#include "framework/graphics/x11/X11PopupMenu.h"

namespace {

using tv::test::TestHost;
using tv::test::XTestHost;

constexpr int kW = 1280;
constexpr int kH = 650;

// The plug-in library as a host loads it, with its settings in a home of its
// own, on a factory program or (kEmptyPatch) on program 63 made an empty patch.
class LoadedPlugin {
public:
    static constexpr int kEmptyPatch = -1;
    explicit LoadedPlugin(int program)
    {
        const char* path = std::getenv("TARNVALE_PLUGIN");
        ok = path && host.Load(path);
        if (!ok)
            return;
        host.Open();
        host.SetSampleRate(44100.0);
        host.SetBlockSize(512);
        host.SetProgram(program == kEmptyPatch ? kNumPrograms - 1 : program);
        if (program == kEmptyPatch)
            ok = host.SetChunk(tv::test::InitProgramChunk(), true) > 0;
        host.Resume();
    }
    // Idle calls until the condition holds or time runs out.
    bool IdleUntil(const std::function<bool()>& done, int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            host.EditorIdle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void IdleFor(int ms)
    {
        IdleUntil([] { return false; }, ms);
    }

    TestHost host;
    bool ok = false;
};

// The editor's window: the parent's one child.
Window EditorWindow(XTestHost& x)
{
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(x.display, x.parent, &root, &parent, &kids, &n);
    const Window w = n == 1 ? kids[0] : 0;
    if (kids)
        XFree(kids);
    return w;
}

// The shown pop-up menu levels: override-redirect windows on the root, in
// stacking order (a submenu above its parent menu).
std::vector<IRECT> MenuLevels(XTestHost& x)
{
    std::vector<IRECT> out;
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(x.display, DefaultRootWindow(x.display), &root, &parent, &kids, &n);
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a{};
        if (kids[i] == x.parent || !XGetWindowAttributes(x.display, kids[i], &a))
            continue;
        if (a.override_redirect && a.map_state == IsViewable && a.width > 1)
            out.push_back(IRECT(a.x, a.y, a.x + a.width, a.y + a.height));
    }
    if (kids)
        XFree(kids);
    return out;
}

// The centre of a menu level's item row (every item here is a plain item).
std::pair<int, int> MenuRow(const IRECT& level, int row)
{
    return {level.L + 30, level.T + 2 + row * X11PopupMenu::kItemHeight + X11PopupMenu::kItemHeight / 2};
}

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

} // namespace
