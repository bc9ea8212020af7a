/*
 * Tests the IGraphics editor core against a GraphicsTestPlug, mostly through a 1280 x 650 fixture.
 * Covered: hit testing and mouse capture, the input gate, double clicks, hover and tooltip timing,
 * and the time-based idle timer. Also covered: actions deferred past a mouse call, values pushed
 * from other threads, invalidation and painting, menu and message-box answers, released controls
 * outliving their editor, and text placement measured by rendering into a cairo image.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <thread>

#include "framework/graphics/BlockingMessageUi.h"
#include "framework/graphics/Fonts.h"
#include "tests/framework/graphics/GraphicsTestPlug.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ScriptedUserDialogs.h"
#include "framework/graphics/ITextControl.h"

namespace {

using namespace std::chrono_literals;
using tv::test::FrameColor;
using tv::test::GraphicsTestPlug;

// Records the mouse calls it gets.
class Probe : public IControl {
public:
    // mDblAsSingleClick decides whether a double click reaches this control as a plain mouse-down.
    Probe(IPlugBase* plug, const IRECT& r, int param = -1, bool dblAsSingle = false) : IControl(plug, r, param)
    {
        mDblAsSingleClick = dblAsSingle;
    }
    void OnMouseDown(int x, int y, const IMouseMod& mod) override { log.push_back("down " + Pt(x, y, mod)); }
    void OnMouseUp(int x, int y, const IMouseMod& mod) override { log.push_back("up " + Pt(x, y, mod)); }
    void OnMouseDrag(int, int, int dX, int dY, const IMouseMod&) override
    {
        log.push_back("drag " + std::to_string(dX) + "," + std::to_string(dY));
    }
    void OnMouseDblClick(int x, int y, const IMouseMod& mod) override
    {
        log.push_back("dbl");
        // Calling the base keeps its handling, which the double-click test shows resets a bound
        // control to its default value and sends that value to the plug-in.
        IControl::OnMouseDblClick(x, y, mod);
    }
    void OnMouseWheel(int, int, const IMouseMod&, int n) override { log.push_back("wheel " + std::to_string(n)); }
    // Counted rather than logged, so repeated hover calls do not crowd the log the other checks
    // compare.
    void OnMouseOver(int, int, const IMouseMod&) override { ++overs; }
    void OnMouseOut() override { log.push_back("out"); }
    void Draw(IDrawContext& g) override { g.FillRect(IColor(255, 0, 200, 0), mRECT); }

    static std::string Pt(int x, int y, const IMouseMod& m)
    {
        // Formats a call as "x,y", then " L" and " R" for the pressed buttons, e.g. "60,60 L".
        return std::to_string(x) + "," + std::to_string(y) + (m.L ? " L" : "") + (m.R ? " R" : "");
    }
    std::vector<std::string> log;
    int overs = 0;
};

class GraphicsTest : public ::testing::Test {
protected:
    // The editor loads bitmaps 1 and 21 by number from the shared cache, so they must be installed
    // before any test builds a background or knob.
    void SetUp() override { tv::test::InstallTestBitmaps(); }

    Probe* Add(const IRECT& r, int param = -1, bool dblAsSingle = false)
    {
        // AttachControl takes the new control. The tests delete only what ReleaseControl hands
        // back.
        auto* p = new Probe(&plug, r, param, dblAsSingle);
        gui.AttachControl(p);
        return p;
    }

    GraphicsTestPlug plug;
    // Declared after plug, so it is built with a live plug and destroyed before it.
    IGraphics gui{&plug, 1280, 650, 25};
    // Only the first flag is set, which Pt prints as " L".
    IMouseMod left{true, false, false, false, false};
};

TEST_F(GraphicsTest, TopmostVisibleControlTakesThePointer)
{
    // The background takes index 0, so the probes follow at 1 and 2.
    gui.AttachBackground(1, "resources/img/back.png");
    Probe* low = Add(IRECT(10, 10, 100, 100));
    Probe* high = Add(IRECT(50, 50, 150, 150));
    ASSERT_EQ(gui.NControls(), 3);
    EXPECT_EQ(gui.IndexOf(low), 1);

    gui.OnMouseDown(60, 60, left); // both lie under the point: the later one wins
    gui.OnMouseUp(60, 60, left);
    gui.OnMouseDown(20, 20, left);
    gui.OnMouseUp(20, 20, left);
    EXPECT_EQ(high->log, (std::vector<std::string>{"down 60,60 L", "up 60,60 L"}));
    EXPECT_EQ(low->log, (std::vector<std::string>{"down 20,20 L", "up 20,20 L"}));

    // A hidden control is skipped, so the point falls through to the one below.
    high->Hide(true);
    gui.OnMouseDown(60, 60, left);
    EXPECT_EQ(low->log.back(), "down 60,60 L");
    gui.OnMouseUp(60, 60, left);

    // A gate that turns a control away makes the point dead, not the one below.
    high->Hide(false);
    // The gate is asked per control; returning false for high blocks it without passing the press
    // to low.
    gui.SetInputGate([high](const IControl& c, int) { return &c != high; });
    const std::size_t before = low->log.size();
    gui.OnMouseDown(60, 60, left);
    EXPECT_EQ(low->log.size(), before);
    // high's log still holds only the two entries from the first press.
    EXPECT_EQ(high->log.size(), 2u);
}

TEST_F(GraphicsTest, PressCapturesDragsAndReleaseWherever)
{
    Probe* p = Add(IRECT(10, 10, 50, 50));
    gui.OnMouseDown(20, 20, left);
    // Drag deltas count from the last reported point: (20,25) minus the press at (20,20) gives
    // 0,5.
    gui.OnMouseDrag(20, 25, left);
    gui.OnMouseDrag(20, 25, left); // no move, no call
    // From (20,25) to (300,5): 280 across and -20 down.
    gui.OnMouseDrag(300, 5, left); // outside: still the captured control
    gui.OnMouseUp(400, 400, left);
    EXPECT_EQ(p->log, (std::vector<std::string>{"down 20,20 L", "drag 0,5", "drag 280,-20", "up 400,400 L"}));
    gui.OnMouseDrag(20, 30, left); // nothing captured any more
    EXPECT_EQ(p->log.size(), 4u);

    // A gate that closes during a drag ends it: no more drags, no release.
    bool open = true;
    gui.SetInputGate([&open](const IControl&, int) { return open; });
    gui.OnMouseDown(20, 20, left);
    gui.OnMouseDrag(20, 22, left);
    open = false;
    // The gate is closed, so this drag is dropped and the capture ends. The later drag and release
    // find no captured control even with the gate open again.
    gui.OnMouseDrag(20, 24, left);
    open = true;
    gui.OnMouseDrag(20, 26, left);
    gui.OnMouseUp(20, 26, left);
    EXPECT_EQ(p->log, (std::vector<std::string>{"down 20,20 L", "drag 0,5", "drag 280,-20", "up 400,400 L",
                                                "down 20,20 L", "drag 0,2"}));
}

TEST_F(GraphicsTest, DoubleClickGoesToDownOrToTheDefault)
{
    // Sends double clicks on as single presses; the other probe keeps the default double-click
    // path.
    Probe* single = Add(IRECT(0, 0, 10, 10), -1, true);
    Probe* withDefault = Add(IRECT(20, 0, 30, 10), 7);
    // Value 0.9 differs from default 0.25, so the reset is visible.
    withDefault->SetDefaultValue(0.25);
    withDefault->SetValue(0.9);
    gui.OnMouseDblClick(5, 5, left);
    gui.OnMouseDblClick(25, 5, left);
    EXPECT_EQ(single->log, (std::vector<std::string>{"down 5,5 L"}));
    EXPECT_EQ(withDefault->log, (std::vector<std::string>{"dbl"}));
    EXPECT_DOUBLE_EQ(withDefault->GetValue(), 0.25);
    ASSERT_FALSE(plug.sent.empty());
    EXPECT_EQ(plug.sent.back().idx, 7);
    // The reset reaches the plug-in through SetParamFromEditor for parameter 7.
    EXPECT_DOUBLE_EQ(plug.sent.back().normalized, 0.25);
}

TEST_F(GraphicsTest, MouseOverOutAndTooltipAfterARest)
{
    // Hover tracking and tooltips are off until enabled here.
    gui.HandleMouseOver(true);
    gui.EnableTooltips(true);
    Probe* a = Add(IRECT(0, 0, 50, 50));
    Probe* b = Add(IRECT(60, 0, 110, 50));
    a->SetTooltip("Tip A");
    const auto t0 = IGraphics::Clock::now();
    gui.OnMouseOver(10, 10, {});
    gui.IdleAt(t0);
    gui.IdleAt(t0 + 300ms);
    // 300 ms of rest is not yet enough for a tooltip; 600 ms is.
    EXPECT_EQ(gui.ShownTooltip(), "");
    gui.IdleAt(t0 + 600ms);
    EXPECT_EQ(gui.ShownTooltip(), "Tip A");
    EXPECT_EQ(gui.ControlUnderMouse(), a);

    gui.OnMouseOver(70, 10, {});
    // Leaving a for b sends a its "out" and takes the tooltip down at once.
    EXPECT_EQ(a->log, (std::vector<std::string>{"out"}));
    EXPECT_EQ(gui.ShownTooltip(), "");
    gui.IdleAt(t0 + 700ms);
    gui.IdleAt(t0 + 2s);
    EXPECT_EQ(gui.ShownTooltip(), ""); // b has no tooltip
    // b got one hover call for the one move onto it.
    EXPECT_EQ(b->overs, 1);

    // EndMouseOver drops the control under the mouse and sends it "out".
    gui.EndMouseOver();
    EXPECT_EQ(gui.ControlUnderMouse(), nullptr);
    EXPECT_EQ(a->log.back(), "out");
    EXPECT_EQ(b->log.back(), "out");
}

// Scripted dialogs whose menu stays open until the test lets it answer.
class HeldDialogs : public ScriptedUserDialogs {
public:
    // While held, the menu counts as open and Poll delivers no answer, so the test decides how
    // long the menu stays open.
    bool Open() const override { return held || ScriptedUserDialogs::Open(); }
    void Poll() override
    {
        if (!held)
            ScriptedUserDialogs::Poll();
    }
    bool held = false;
};

TEST_F(GraphicsTest, NoTooltipWhileAMenuIsOpen)
{
    auto* dialogs = new HeldDialogs;
    // The editor owns the dialogs; the raw pointer kept here stays valid for the test because gui
    // outlives it.
    gui.SetUserDialogs(std::unique_ptr<IUserDialogs>(dialogs));
    gui.HandleMouseOver(true);
    gui.EnableTooltips(true);
    Probe* a = Add(IRECT(0, 0, 50, 50));
    a->SetTooltip("Tip A");
    const auto t0 = IGraphics::Clock::now();
    gui.OnMouseOver(10, 10, {});
    gui.IdleAt(t0);
    gui.IdleAt(t0 + 600ms);
    ASSERT_EQ(gui.ShownTooltip(), "Tip A");

    // The control's menu opens: the tooltip goes and does not come back while
    // the menu is open, however long the pointer rests.
    IPopupMenu menu;
    menu.AddItem("item");
    dialogs->held = true;
    // The answer is ignored; this test only needs a menu to be open.
    gui.PopupMenu(a, menu, a->GetRECT(), [](const IPopupMenuResult&) {});
    EXPECT_EQ(gui.ShownTooltip(), "");
    for (auto t : {700ms, 1300ms, 3000ms}) {
        gui.IdleAt(t0 + t);
        EXPECT_EQ(gui.ShownTooltip(), "");
    }
    // Closed: after the next rest it shows again.
    dialogs->held = false;
    gui.IdleAt(t0 + 3100ms);
    // The rest counts again from 3100 ms, so 600 ms later the tooltip is back.
    gui.IdleAt(t0 + 3700ms);
    EXPECT_EQ(gui.ShownTooltip(), "Tip A");
}

TEST_F(GraphicsTest, TimerCountsTimeNotCalls)
{
    // A host calling every 66 ms: 40 ms ticks by elapsed time; an idle step at
    // every host call and one more per 21 quiet ticks.
    const auto t0 = IGraphics::Clock::now();
    const int calls = 151;
    gui.IdleAt(t0);
    for (int i = 1; i <= calls; ++i)
        gui.IdleAt(t0 + i * 66ms);
    // Worked through: 151 calls reach 9966 ms, which is 249 ticks of 40 ms. 249 / 21 gives 11
    // extra steps. The expected total is 151 + 1 (the call at t0) + 11 = 163.
    const int ticks = (calls * 66) / 40;
    EXPECT_EQ(plug.idleSteps.load(), calls + 1 + ticks / 21);

    // A control to redraw at every call: no extra idle steps.
    GraphicsTestPlug busyPlug;
    IGraphics busy(&busyPlug, 100, 100, 25);
    auto* c = new Probe(&busyPlug, IRECT(0, 0, 10, 10));
    busy.AttachControl(c);
    busy.IdleAt(t0);
    for (int i = 1; i <= calls; ++i) {
        // Flipping the value each call leaves a redraw pending at every tick, so no tick is quiet.
        c->SetValueFromPlug((i % 2) ? 1.0 : 0.0);
        busy.IdleAt(t0 + i * 66ms);
    }
    // 152 steps: one per call, none extra.
    EXPECT_EQ(busyPlug.idleSteps.load(), calls + 1);
}

TEST_F(GraphicsTest, AnIdleStepOfTheEditorReplacesThePlugInsOwn)
{
    int steps = 0;
    // With its own idle step set, the editor runs that instead of the plug-in's OnIdle.
    gui.SetIdleStep([&] { ++steps; });
    const auto t0 = IGraphics::Clock::now();
    gui.IdleAt(t0);
    for (int i = 1; i <= 21; ++i)
        gui.IdleAt(t0 + i * 40ms); // 21 quiet ticks: one more step
    // 22 IdleAt calls, one step each, plus one for 21 quiet 40 ms ticks, make 23.
    EXPECT_EQ(steps, 23);
    EXPECT_EQ(plug.idleSteps.load(), 0);
}

// Runs its action after the mouse call that pressed it.
class Deferring : public IControl {
public:
    Deferring(IPlugBase* plug, const IRECT& r) : IControl(plug, r, -1) {}
    void OnMouseUp(int, int, const IMouseMod&) override
    {
        // Queued during the mouse call; the action runs only once that call has let go of the
        // lock.
        GetGUI()->AfterInput([this] {
            // Another thread can take the plug-in lock: the mouse call let it go.
            std::thread other([this] {
                lockFree = mPlug->Mutex().try_lock();
                if (lockFree)
                    mPlug->Mutex().unlock();
            });
            other.join();
            ++ran;
        });
        // Still 0: the action has not run while OnMouseUp is on the stack.
        ranDuringCall = ran;
    }
    int ran = 0;
    int ranDuringCall = -1;
    bool lockFree = false;
};

TEST_F(GraphicsTest, ActionsAfterInputRunOnceTheLockIsReleased)
{
    auto* d = new Deferring(&plug, IRECT(0, 0, 10, 10));
    gui.AttachControl(d);
    gui.OnMouseDown(5, 5, IMouseMod{true, false, false, false, false});
    gui.OnMouseUp(5, 5, IMouseMod{true, false, false, false, false});
    // The action ran once, after the release returned, and saw the lock free.
    EXPECT_EQ(d->ranDuringCall, 0);
    EXPECT_EQ(d->ran, 1);
    EXPECT_TRUE(d->lockFree);
    // Outside a mouse call an action runs at once.
    int now = 0;
    gui.AfterInput([&] { ++now; });
    // With no mouse call in progress, AfterInput runs the action before returning.
    EXPECT_EQ(now, 1);
}

TEST_F(GraphicsTest, InputActsOnTheValueTheHostPushedLast)
{
    // A wheel notch right after an automation value, before any drawing.
    struct Wheel : IControl {
        using IControl::IControl;
        // Reads mValue directly, so it sees whatever SetValueFromPlug stored.
        void OnMouseWheel(int, int, const IMouseMod&, int n) override { seen = mValue + n; }
        double seen = -1.0;
    };
    auto* w = new Wheel(&plug, IRECT(0, 0, 10, 10), 5);
    gui.AttachControl(w);
    w->SetValueFromPlug(0.5);
    gui.OnMouseWheel(5, 5, IMouseMod{}, 1);
    // 0.5 from the plug-in plus one notch gives 1.5. The pushed value was in place before any
    // Draw.
    EXPECT_DOUBLE_EQ(w->seen, 1.5);
}

TEST_F(GraphicsTest, AnInvalidatedAreaIsPaintedAgain)
{
    gui.AttachBackground(1, "resources/img/back.png");
    // The first Draw paints everything; the second finds nothing invalid and returns no areas.
    gui.Draw();
    EXPECT_TRUE(gui.Draw().empty());
    gui.Invalidate(IRECT(10, 10, 30, 20));
    // The part past 1280 x 650 is cut off, leaving 1270..1280 by 640..650.
    gui.Invalidate(IRECT(1270, 640, 1300, 700)); // clipped to the editor
    const std::vector<IRECT> areas = gui.Draw();
    ASSERT_EQ(areas.size(), 2u);
    // Areas come back in the order they were invalidated.
    EXPECT_EQ(areas[0], IRECT(10, 10, 30, 20));
    EXPECT_EQ(areas[1], IRECT(1270, 640, 1280, 650));
}

TEST_F(GraphicsTest, ValuesFromOtherThreadsWaitForTheEditor)
{
    Probe* p = Add(IRECT(0, 0, 10, 10), 5);
    gui.Draw();
    std::thread audio([&] {
        IMutexLock lock(plug.Mutex());
        // Pushed under the plug-in lock from another thread; the control keeps its old value until
        // the editor's own Draw applies it.
        gui.SetParameterFromPlug(5, 0.75);
    });
    audio.join();
    EXPECT_DOUBLE_EQ(p->GetValue(), 0.0); // not yet: the editor applies it
    const auto painted = gui.Draw();
    EXPECT_DOUBLE_EQ(p->GetValue(), 0.75);
    ASSERT_EQ(painted.size(), 1u);
    // Applying the value repaints only that control's rectangle.
    EXPECT_EQ(painted[0], IRECT(0, 0, 10, 10));

    // Many writers against a drawing editor: the last value wins.
    std::thread writer([&] {
        for (int i = 0; i <= 1000; ++i) {
            IMutexLock lock(plug.Mutex());
            // 1001 values from 0 to 1.0, each under the lock while the main thread keeps drawing.
            gui.SetParameterFromPlug(5, i / 1000.0);
        }
    });
    for (int i = 0; i < 200; ++i)
        gui.Draw();
    writer.join();
    // The last pushed value, 1.0, is applied by this Draw after the writer has finished.
    gui.Draw();
    EXPECT_DOUBLE_EQ(p->GetValue(), 1.0);
}

TEST_F(GraphicsTest, PushReachesOwnParametersBeyondTheHostsAndNotNegativeIds)
{
    // 302 lies past the host's 300 parameters and maps to plug.own[1] through GetParamEx.
    Probe* own = Add(IRECT(0, 0, 10, 10), 302);
    Probe* extra = Add(IRECT(0, 0, 10, 10), -2);
    Probe* id = Add(IRECT(0, 0, 10, 10), -307);
    own->SetValue(1.0);
    own->SetDirty(true);
    extra->SetValue(1.0);
    extra->SetDirty(true);
    id->SetDirty(true);
    // Only parameter 302 reached SetParamFromEditor. The controls bound to -2 and -307 sent
    // nothing.
    ASSERT_EQ(plug.sent.size(), 1u);
    EXPECT_EQ(plug.sent[0].idx, 302);
    EXPECT_DOUBLE_EQ(plug.own[1].Value(), 1.0);

    // The refresh reaches them too.
    plug.own[2].Set(1.0);
    Probe* own3 = Add(IRECT(0, 0, 10, 10), 303);
    gui.RefreshParamControls();
    gui.Draw();
    EXPECT_DOUBLE_EQ(own3->GetValue(), 1.0);
}

TEST_F(GraphicsTest, DrawsFramesAndRepaintsReleasedAreas)
{
    gui.AttachBackground(1, "resources/img/back.png");
    // Bitmap 21 is a strip of 65 frames, each 32 x 32, so the knob's rectangle is 32 wide and high
    // from (100,100).
    auto* knob = new IBitmapControl(&plug, 100, 100, 3, gui.LoadIBitmap(21, "resources/img/knob.png", 65));
    gui.AttachControl(knob);
    auto* label = new ITextControl(&plug, IRECT(300, 300, 400, 320), IText(14, IColor(255, 255, 255, 255)), "Text");
    gui.AttachControl(label);
    EXPECT_EQ(knob->GetRECT(), IRECT(100, 100, 132, 132));

    struct Case {
        double value;
        int frame;
    };
    // The frame follows 1 + value * 64 with the fraction dropped. For example, 0.3 * 64 = 19.2
    // gives frame 20, and 0.49 * 64 = 31.36 gives frame 32.
    for (Case c : {Case{0.0, 1}, Case{1.0, 65}, Case{0.5, 33}, Case{0.3, 20}, Case{0.49, 32}}) {
        knob->SetValueFromPlug(c.value);
        gui.Draw();
        EXPECT_EQ(gui.PixelAt(101, 101), FrameColor(c.frame)) << c.value;
        EXPECT_EQ(gui.PixelAt(131, 131), FrameColor(c.frame)) << c.value;
    }
    // (132,132) lies just outside the knob and shows the background's grey.
    EXPECT_EQ(gui.PixelAt(132, 132), 0xFF202020u);

    // Text shows as pixels that are not the background, inside its area.
    gui.DrawAll();
    int lit = 0;
    for (int y = 300; y < 320; ++y)
        for (int x = 300; x < 400; ++x)
            lit += gui.PixelAt(x, y) != 0xFF202020u;
    EXPECT_GT(lit, 10);

    // Releasing the knob hands it back for deletion and invalidates its rectangle. The next Draw
    // paints that rectangle with background.
    delete gui.ReleaseControl(gui.IndexOf(knob));
    const auto painted = gui.Draw();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], IRECT(100, 100, 132, 132));
    EXPECT_EQ(gui.PixelAt(101, 101), 0xFF202020u);
}

// Notes whether the plug-in lock was held when it took its draw state and
// when it drew; paints far beyond its own rectangle.
class LockProbe : public IControl {
public:
    LockProbe(IPlugBase* plug, const IRECT& r) : IControl(plug, r, -1) {}
    void TakeDrawState() override
    {
        ++takes;
        // OwnedHere tells whether the calling thread holds the plug-in lock at this point.
        lockedInTake = mPlug->Mutex().OwnedHere();
    }
    void Draw(IDrawContext& g) override
    {
        ++draws;
        lockedInDraw = mPlug->Mutex().OwnedHere();
        // Fills the whole editor; only the clip to this control's rectangle keeps the red inside
        // it.
        g.FillRect(IColor(255, 255, 0, 0), IRECT(0, 0, 1280, 650));
    }
    int takes = 0;
    int draws = 0;
    bool lockedInTake = false;
    // Starts true, so a Draw that never runs would fail the check for false.
    bool lockedInDraw = true;
};

TEST_F(GraphicsTest, ChangedControlsTakeTheirStateUnderTheLockAndDrawWithoutItInTheirRectangles)
{
    gui.AttachBackground(1, "resources/img/back.png");
    auto* a = new LockProbe(&plug, IRECT(40, 40, 60, 60));
    auto* b = new LockProbe(&plug, IRECT(50, 50, 80, 80));
    gui.AttachControl(a);
    gui.AttachControl(b);
    gui.Draw();
    for (LockProbe* p : {a, b}) {
        EXPECT_EQ(p->takes, 1);
        EXPECT_TRUE(p->lockedInTake);
        EXPECT_GE(p->draws, 1);
        EXPECT_FALSE(p->lockedInDraw);
    }
    // Each control's paint stays inside its own rectangle.
    EXPECT_EQ(gui.PixelAt(45, 45), 0xFFFF0000u);
    EXPECT_EQ(gui.PixelAt(79, 79), 0xFFFF0000u);
    // Points just outside a (40..60) and b (50..80): (41,75) is below a and left of b.
    for (auto [x, y] : {std::pair{39, 45}, {45, 39}, {80, 60}, {60, 80}, {100, 100}, {41, 75}})
        EXPECT_EQ(gui.PixelAt(x, y), 0xFF202020u) << x << "," << y;

    // Only a changed control takes its state again; one that it overlaps is
    // drawn again from what it took before.
    const int aDraws = a->draws;
    // Only b is marked changed. a overlaps it, so a is drawn again but does not take its state
    // again.
    b->MarkDirty();
    gui.Draw();
    EXPECT_EQ(b->takes, 2);
    EXPECT_EQ(a->takes, 1);
    EXPECT_GT(a->draws, aDraws);
}

TEST_F(GraphicsTest, AnswersReachOnlyControlsThatStillTakeInput)
{
    auto* script = new ScriptedUserDialogs;
    gui.SetUserDialogs(std::unique_ptr<IUserDialogs>(script));
    Probe* kept = Add(IRECT(0, 0, 10, 10));
    Probe* released = Add(IRECT(0, 0, 10, 10));
    Probe* destroyed = Add(IRECT(0, 0, 10, 10));
    Probe* gated = Add(IRECT(0, 0, 10, 10));
    IPopupMenu menu;
    menu.AddItem("a");
    int delivered = 0;
    // Queues the answer {0} for the next menu, then opens one owned by owner. Each answer that
    // reaches its callback adds r.chosen to delivered.
    auto ask = [&](IControl* owner) {
        script->menuAnswers.push_back(std::vector<int>{0});
        gui.PopupMenu(owner, menu, IRECT(), [&](const IPopupMenuResult& r) { delivered += r.chosen; });
    };

    ask(kept);
    // Idle delivers the queued answer.
    gui.Idle();
    EXPECT_EQ(delivered, 1);

    ask(released);
    // Released but kept alive by owned, so the answer has a live control that the editor no longer
    // holds.
    std::unique_ptr<IControl> owned(gui.ReleaseControl(gui.IndexOf(released)));
    gui.Idle();
    ask(destroyed);
    delete gui.ReleaseControl(gui.IndexOf(destroyed));
    gui.Idle();
    // The gate turns gated away, so its menu answer is dropped.
    gui.SetInputGate([gated](const IControl& c, int) { return &c != gated; });
    ask(gated);
    gui.Idle();
    // None of the released, destroyed or gated owners got an answer.
    EXPECT_EQ(delivered, 1);

    // A null owner is not checked, so its answer is delivered.
    ask(nullptr); // no owner: always answered
    gui.Idle();
    EXPECT_EQ(delivered, 2);
}

TEST_F(GraphicsTest, BlockingMessageUiWaitsForTheAnswer)
{
    auto* script = new ScriptedUserDialogs;
    gui.SetUserDialogs(std::unique_ptr<IUserDialogs>(script));
    BlockingMessageUi ui(gui);
    script->boxAnswers.push_back(platform::MessageButton::Yes);
    EXPECT_EQ(ui.MessageBox("Sure?", "Ask", platform::MessageType::YesNo), platform::MessageButton::Yes);
    // No answer is queued for the second box, so it closes with No.
    EXPECT_EQ(ui.MessageBox("Again?", "Ask", platform::MessageType::YesNo), platform::MessageButton::No);
    ASSERT_EQ(script->boxes.size(), 2u);
    EXPECT_EQ(script->boxes[0].text, "Sure?");

    // Without a window or a script every box closes unanswered.
    GraphicsTestPlug plain;
    IGraphics bare(&plain, 10, 10);
    BlockingMessageUi bareUi(bare);
    EXPECT_EQ(bareUi.MessageBox("x", "y", platform::MessageType::YesNo), platform::MessageButton::No);
    // Closing unanswered gives No for YesNo and Ok for Info.
    EXPECT_EQ(bareUi.MessageBox("x", "y", platform::MessageType::Info), platform::MessageButton::Ok);
}

TEST_F(GraphicsTest, ReleasedControlOutlivesItsEditor)
{
    std::unique_ptr<IControl> kept;
    {
        GraphicsTestPlug p;
        IGraphics g(&p, 10, 10);
        g.AttachControl(new Probe(&p, IRECT(0, 0, 5, 5)));
        kept.reset(g.ReleaseControl(0));
        EXPECT_EQ(g.NControls(), 0);
        // Even after release, the control still points at the editor that held it.
        EXPECT_EQ(kept->GetGUI(), &g); // its destruction would still tell the editor
    }
    // The closing editor let go of it, so its destruction calls nothing in the
    // gone editor.
    EXPECT_EQ(kept->GetGUI(), nullptr);
    kept.reset();
}

// The pixels a text covers when drawn in r, on a 200 x 200 picture.
IRECT InkOf(const IText& style, const std::string& text, const IRECT& r)
{
    // A8 keeps one alpha byte per pixel, so any byte other than 0 is ink.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 200, 200);
    cairo_t* cr = cairo_create(surface);
    IDrawContext(cr).DrawText(style, text, r);
    cairo_destroy(cr);
    // Flush before reading the pixel data directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    IRECT ink;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (data[y * stride + x] != 0)
                ink = ink.Union(IRECT(x, y, x + 1, y + 1));
    cairo_surface_destroy(surface);
    return ink;
}

TEST(Fonts, MiddleAlignedTextsAreCentredOnTheirGlyphsAndShownWhole)
{
    struct Case {
        int size;
        const char* text;
        IRECT r;
    };
    // A knob's value text (10 rows), text menus (10 rows), a button's face
    // (12 rows), a wide field.
    for (const Case& c :
         {Case{14, "12.50", {10, 89, 50, 99}}, Case{14, "-0.05dB", {10, 89, 50, 99}}, Case{14, "Key", {10, 89, 50, 99}},
          Case{12, "Sine", {18, 26, 76, 36}}, Case{12, "Resample", {18, 26, 76, 36}},
          Case{12, "Lowpass", {18, 26, 76, 36}}, Case{12, "STEREO", {76, 9, 116, 19}},
          Case{12, "Amp1L", {3, 4, 31, 16}}, Case{14, "PAUSED", {9, 50, 119, 159}}}) {
        SCOPED_TRACE(c.text);
        IText style(c.size, IColor(255, 255, 255, 255));
        style.valign = IText::kVAlignMiddle;
        style.fit = true;
        const IRECT ink = InkOf(style, c.text, c.r);
        ASSERT_FALSE(ink.Empty());
        EXPECT_TRUE(c.r.Contains(ink)) << ink.T << ".." << ink.B;
        // The space above the ink and the space below it differ by at most one pixel.
        EXPECT_LE(std::abs((ink.T - c.r.T) - (c.r.B - ink.B)), 1) << ink.T << ".." << ink.B;
        // Whole: as drawn unfitted from the top of a large rectangle, or,
        // where that does not fit, smaller, filling the rectangle's height or
        // width.
        IText free = style;
        free.valign = IText::kVAlignTop;
        free.fit = false;
        const IRECT natural = InkOf(free, c.text, IRECT(0, 0, 200, 100));
        // If the text fits at its natural size, fitting leaves it unchanged.
        if (natural.H() <= c.r.H() && natural.W() <= c.r.W()) {
            EXPECT_EQ(ink.H(), natural.H());
            EXPECT_EQ(ink.W(), natural.W());
        } else {
            // Otherwise the text is shrunk until it fills the height (within 1) or the width
            // (within 2), but never below kMinCondense of its natural height.
            EXPECT_TRUE(ink.H() >= c.r.H() - 1 || ink.W() >= c.r.W() - 2) << ink.W() << " x " << ink.H();
            EXPECT_GE(ink.H(), natural.H() * IText::kMinCondense);
        }
    }
    // Words without capitals sit on the capitals' baseline.
    IText style(12, IColor(255, 255, 255, 255));
    style.valign = IText::kVAlignMiddle;
    // "on" and "On" end on the same bottom row, so text without capitals is not centred lower than
    // text with them.
    EXPECT_EQ(InkOf(style, "on", IRECT(0, 20, 60, 34)).B, InkOf(style, "On", IRECT(0, 20, 60, 34)).B);
}

TEST(Fonts, ArialComesFromAMetricCompatibleFaceAndTextsAreUtf8)
{
    // A default IText asks for Arial, which resolves to Liberation Sans here.
    EXPECT_EQ(gfx::MatchedFamily(IText(14, IColor())), "Liberation Sans");
    const IText t(14, IColor());
    EXPECT_GT(gfx::TextWidth(t, "WWW"), gfx::TextWidth(t, "iii"));
    EXPECT_GT(gfx::LineHeight(t), 14.0);
    // A lone byte that is not valid UTF-8 is read as Latin-1 and becomes two bytes, while valid
    // UTF-8 passes unchanged.
    EXPECT_EQ(gfx::ToUtf8("caf\xE9"), "caf\xC3\xA9"); // Latin-1 read as such
    EXPECT_EQ(gfx::ToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // The length counts characters, not bytes: four for five bytes.
    EXPECT_EQ(gfx::Utf8Length("caf\xC3\xA9"), 4u);
}

} // namespace
