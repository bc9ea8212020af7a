#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EditorTestFixture.h"
#include "editor/controls/IWMKnobMultiControlText.h"

namespace {

using tv::test::FrameColor;

class KnobTest : public tv::test::EditorFixture {
protected:
    // Attaches a new knob, by default for parameter 291 at (16, 140); wheelStep switches the wheel
    // to steps of the parameter.
    IWMKnobMultiControlText* Knob(int param = 291, bool wheelStep = false, int x = 16, int y = 140)
    {
        return Attach(new IWMKnobMultiControlText(&plug, x, y, param, Bitmap(21, 65), wheelStep));
    }
};

TEST_F(KnobTest, GeometryFollowsTheStrip)
{
    IWMKnobMultiControlText* k = Knob();
    // The control is 4 pixels wider than the 32-pixel knob on each side, to fit the text; the text
    // row starts one pixel below the knob and is 10 pixels tall, so the control is 48 pixels high.
    EXPECT_EQ(k->GetRECT(), IRECT(12, 140, 52, 188));
    EXPECT_EQ(k->KnobRECT(), IRECT(16, 140, 48, 172));
    EXPECT_EQ(k->TextRECT(), IRECT(12, 173, 52, 183));
    EXPECT_TRUE(k->IsPromptDisabled());
}

TEST_F(KnobTest, FrameIsOnePlusNearestIntegerOf64V)
{
    IWMKnobMultiControlText* k = Knob();
    for (double v : {0.0, 1.0, 0.5, 0.0078, 0.0079, 0.25, 0.7421875, 0.999}) {
        const int expected = 1 + static_cast<int>(std::floor(64.0 * v + 0.5));
        k->SetValueFromPlug(v);
        gui.Draw();
        EXPECT_EQ(k->Frame(), expected) << v;
        // The drawn pixel must match the colour FrameColor gives for that frame, so what is drawn
        // agrees with Frame().
        EXPECT_EQ(gui.PixelAt(20, 150), FrameColor(expected)) << v;
    }
}

// The value moves by -dy / (48 x gearing). For example, a plain drag of -100 from 0.2 adds 100 /
// 192 = 0.5208; a plain drag of +200 from 0.3 would go below 0 and is clamped to 0.
TEST_F(KnobTest, DragGearingAndClamp)
{
    struct Case {
        IMouseMod mod;
        int dy;
        double start;
        double expected;
    };
    const IMouseMod plain = Left();
    IMouseMod ctrl = Left();
    ctrl.C = true;
    IMouseMod shift = Left();
    shift.S = true;
    // Control height 48 (32-pixel frame + 16): gearing 4, or 40 with Shift/Ctrl.
    for (Case c :
         {Case{plain, -100, 0.2, 0.2 + 100.0 / (48 * 4)}, Case{ctrl, -100, 0.2, 0.2 + 100.0 / (48 * 40)},
          Case{shift, 30, 0.5, 0.5 - 30.0 / (48 * 40)}, Case{plain, 200, 0.3, 0.0}, Case{plain, -400, 0.9, 1.0}}) {
        IWMKnobMultiControlText* k = Knob();
        // The plug's parameter and the control start at the same value, and sent is cleared so its
        // last entry comes from this drag.
        plug.GetParam(291)->SetParamNormalized(c.start);
        k->SetValue(c.start);
        plug.sent.clear();
        gui.OnMouseDown(30, 150, c.mod);
        // In steps, as a pointer moves.
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            gui.OnMouseDrag(30, 150 + c.dy * i / steps, c.mod);
        gui.OnMouseUp(30, 150 + c.dy, c.mod);
        EXPECT_NEAR(k->GetValue(), c.expected, 1e-12) << c.dy << " from " << c.start;
        ASSERT_FALSE(plug.sent.empty());
        EXPECT_EQ(plug.sent.back().idx, 291);
        EXPECT_NEAR(plug.sent.back().normalized, c.expected, 1e-12);
        delete gui.ReleaseControl(gui.IndexOf(k));
    }
}

TEST_F(KnobTest, WheelStepsTenTimesTheStepWithoutModifiers)
{
    plug.GetParam(5)->InitDoubleParam("stepped", 0.0, 0.0, 1.0, 0.05);
    struct Case {
        int param;
        bool wheelStep;
        bool fine;
        int notches;
        double start;
        double expected;
    };
    // Without wheelStep, a notch moves 0.01, or 0.001 with Shift, clamped to 0..1. With wheelStep,
    // a notch moves ten steps of 0.05 (0.2 goes to 0.7), or one step with Shift.
    for (Case c : {Case{291, false, false, 1, 0.5, 0.51}, Case{291, false, true, 1, 0.5, 0.501},
                   Case{291, false, false, -3, 0.5, 0.47}, Case{291, false, false, 1, 0.995, 1.0},
                   Case{291, false, false, -1, 0.004, 0.0}, Case{5, true, false, 1, 0.2, 0.7},
                   Case{5, true, true, 1, 0.2, 0.25}}) {
        IWMKnobMultiControlText* k = Knob(c.param, c.wheelStep);
        k->SetValue(c.start);
        IMouseMod mod;
        mod.S = c.fine;
        gui.OnMouseWheel(30, 150, mod, c.notches);
        EXPECT_NEAR(k->GetValue(), c.expected, 1e-12) << c.param << " " << c.notches << " from " << c.start;
        EXPECT_NEAR(plug.sent.back().normalized, c.expected, 1e-12);
        delete gui.ReleaseControl(gui.IndexOf(k));
    }
}

// "B" begins an edit of parameter 291, each "A" sends a value, and "E" ends the edit.
TEST_F(KnobTest, EachGestureIsOneEditOfTheHost)
{
    using Edits = std::vector<std::string>;
    IWMKnobMultiControlText* k = Knob();
    auto gesture = [&](const std::function<void()>& act) {
        plug.edits.clear();
        act();
        return plug.edits;
    };
    // A drag: begun at its first change, ended at the release.
    EXPECT_EQ(gesture([&] {
                  gui.OnMouseDown(30, 150, Left());
                  gui.OnMouseDrag(30, 140, Left());
                  gui.OnMouseDrag(30, 130, Left());
                  gui.OnMouseUp(30, 130, Left());
              }),
              (Edits{"B291", "A291", "A291", "E291"}));
    // A press without a move changes nothing and tells nothing.
    EXPECT_EQ(gesture([&] { Click(30, 150); }), Edits{});
    // A wheel notch and a double click: one change each.
    EXPECT_EQ(gesture([&] { gui.OnMouseWheel(30, 150, IMouseMod{}, 1); }), (Edits{"B291", "A291", "E291"}));
    EXPECT_EQ(gesture([&] { gui.OnMouseDblClick(30, 150, Left()); }), (Edits{"B291", "A291", "E291"}));
    // A drag whose knob stops taking input ends there; the release adds nothing.
    bool open = true;
    // The gate closes partway through the drag; the edit ends at the next drag, which sends
    // nothing.
    gui.SetInputGate([&open](const IControl&, int) { return open; });
    EXPECT_EQ(gesture([&] {
                  gui.OnMouseDown(30, 150, Left());
                  gui.OnMouseDrag(30, 140, Left());
                  open = false;
                  gui.OnMouseDrag(30, 130, Left());
                  gui.OnMouseUp(30, 130, Left());
              }),
              (Edits{"B291", "A291", "E291"}));
    // So does a drag whose knob is taken out of the editor.
    open = true;
    EXPECT_EQ(gesture([&] {
                  gui.OnMouseDown(30, 150, Left());
                  gui.OnMouseDrag(30, 140, Left());
                  // Removing the knob during the drag ends its edit at once.
                  delete gui.ReleaseControl(gui.IndexOf(k));
                  gui.OnMouseUp(30, 140, Left());
              }),
              (Edits{"B291", "A291", "E291"}));
}

TEST_F(KnobTest, DoubleClickReturnsToTheNormalisedDefault)
{
    struct Case {
        double def;
        double max;
        double shape;
        double expected; // ((def - min) / (max - min)) ^ (1 / shape)
    };
    for (Case c : {Case{0.5, 1.0, 1.0, 0.5}, Case{2.5, 10.0, 2.0, 0.5}, Case{1.0, 8.0, 3.0, 0.5}}) {
        plug.GetParam(20)->InitDoubleParam("d", c.def, 0.0, c.max, 0.01, "", "", c.shape);
        IWMKnobMultiControlText* k = Knob(20);
        k->SetValue(0.9);
        gui.OnMouseDblClick(30, 150, Left());
        EXPECT_NEAR(k->GetValue(), c.expected, 1e-12);
        EXPECT_NEAR(plug.sent.back().normalized, c.expected, 1e-12);
        EXPECT_NEAR(plug.GetParam(20)->Value(), c.def, 1e-9);
        delete gui.ReleaseControl(gui.IndexOf(k));
    }
}

TEST_F(KnobTest, ValueTextOverrideTextAndNoRightClickMenu)
{
    IParameter* p = plug.GetParam(30);
    p->InitDoubleParam("f", 12.5, 0.0, 100.0, 0.01);
    IWMKnobMultiControlText* k = Knob(30);
    // A step of 0.01 shows two decimals.
    EXPECT_EQ(k->ValueText(), "12.50");
    k->SetOverrideText("300");
    EXPECT_EQ(k->ValueText(), "300");
    k->SetOverrideText("");
    EXPECT_EQ(k->ValueText(), "12.50");
    k->SetOverrideText("a text that is far longer than the buffer");
    // A longer override is cut to 23 characters; nullptr then clears it.
    EXPECT_EQ(std::strlen(k->OverrideText()), 23u);
    k->SetOverrideText(nullptr);

    IParameter* e = plug.GetParam(31);
    const char* texts[] = {"Off", "On"};
    e->InitEnumParam("e", 1, 2, texts);
    // An enum parameter shows the label of its value, here 1, "On".
    EXPECT_EQ(Knob(31, false, 200, 200)->ValueText(), "On");
    // The display callback replaces the default formatting: 12.5 is cast to 12, giving "12Hz".
    p->SetDisplayCallback([](double v, char* t) { std::snprintf(t, 16, "%dHz", static_cast<int>(v)); });
    EXPECT_EQ(k->ValueText(), "12Hz");

    // A right click opens neither a menu nor a text entry.
    Click(30, 150, Right());
    gui.Idle();
    EXPECT_TRUE(script->menus.empty());
    EXPECT_TRUE(script->texts.empty());
}

} // namespace
