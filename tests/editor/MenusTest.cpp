/*
 * Tests the editor's pop-up menu controls against a scripted menu layer. The controls covered are
 * a text menu on an enum host parameter, a menu on a negative (extra) parameter index, a
 * button-style menu, and the two-digit voice display. Each test attaches a control and clicks it.
 * It queues the user's choice in script->menuAnswers, where no queued answer means the menu closed
 * without a choice. After gui.Idle it checks what reached plug.sent. The fixture's constructor
 * gives parameters 16 and 288 their item lists before any control exists, so every control built
 * in a test sees three and eleven items.
 */
#include "EditorTestFixture.h"
#include "editor/controls/IWMDigitsPopUpMenu.h"
#include "editor/controls/IWMPopUpMenuControl.h"

namespace {

using tv::test::FrameColor;

class MenusTest : public tv::test::EditorFixture {
protected:
    MenusTest()
    {
        const char* waves[] = {"Saw", "Square", "Triangle"};
        // Default index 1 of 3 items is normalised 1 / (3 - 1) = 0.5, the starting value the first
        // test expects of the control.
        plug.GetParam(16)->InitEnumParam("wave", 1, 3, waves);
        const char* voices[] = {"1", "2", "4", "8", "12", "16", "20", "24", "32", "48", "64"};
        // Default index 3 is "8"; eleven items make one step 1 / 10 of the normalised range, so
        // index 6 is 0.6 in the digits test.
        plug.GetParam(288)->InitEnumParam("Voices", 3, 11, voices);
    }
};

TEST_F(MenusTest, TextMenuGeometryAndItems)
{
    // A panel at (256, 24) places its wave menu at (18, 24).
    auto* m = Attach(new IWMPopUpMenuControl(&plug, 256 + 18, 24 + 24, 16));
    EXPECT_EQ(m->GetRECT(), IRECT(274, 48, 332, 60));
    EXPECT_EQ(m->TextRECT(), IRECT(274, 50, 332, 60));
    EXPECT_EQ(m->TextStyle().size, 12);
    EXPECT_EQ(m->TextStyle().color, IColor(192, 255, 255, 255));
    // The control starts from the parameter's value, not from zero.
    EXPECT_DOUBLE_EQ(m->GetValue(), 0.5);

    Click(280, 52);
    ASSERT_EQ(script->menus.size(), 1u);
    const IPopupMenu& menu = script->menus[0].menu;
    ASSERT_EQ(menu.NItems(), 3);
    EXPECT_EQ(menu.GetItem(0)->text, "Saw");
    EXPECT_FALSE(menu.GetItem(0)->Checked());
    EXPECT_TRUE(menu.GetItem(1)->Checked());
    EXPECT_EQ(script->menus[0].where, m->GetRECT());
    // Closing without a choice leaves the parameter unchanged, so idle sends nothing.
    gui.Idle(); // closed without a choice: nothing changes
    EXPECT_TRUE(plug.sent.empty());

    script->menuAnswers.push_back(std::vector<int>{2});
    // Choice 2 sets plain 2.0, normalised 2 / (3 - 1) = 1.0, and the control follows.
    gui.OnMouseDblClick(280, 52, Left()); // a double click is a press
    gui.Idle();
    EXPECT_DOUBLE_EQ(plug.GetParam(16)->Value(), 2.0);
    ASSERT_EQ(SentTo(16).size(), 1u);
    EXPECT_DOUBLE_EQ(SentTo(16)[0].normalized, 1.0);
    EXPECT_DOUBLE_EQ(m->GetValue(), 1.0);

    // Choosing the current value again sends nothing for a host parameter.
    script->menuAnswers.push_back(std::vector<int>{2});
    Click(280, 52);
    gui.Idle();
    EXPECT_EQ(SentTo(16).size(), 1u);
}

TEST_F(MenusTest, ExtraParameterChoiceIsSentEvenWhenUnchanged)
{
    // Index -3 addresses plug.extra[1], as the checks below show.
    auto* m = Attach(new IWMPopUpMenuControl(&plug, 100, 100, -3));
    plug.extra[1].Set(2.0);
    m->SetValue(plug.extra[1].GetNormalized());
    // The same value as already set, yet a send is expected, unlike host parameter 16 in the first
    // test.
    script->menuAnswers.push_back(std::vector<int>{2});
    Click(105, 105);
    gui.Idle();
    ASSERT_EQ(SentTo(-3).size(), 1u);
    // Plain 2 sent as 2 / 3, so this parameter's range spans 0 to 3.
    EXPECT_DOUBLE_EQ(SentTo(-3)[0].normalized, 2.0 / 3.0);
    script->menuAnswers.push_back(std::vector<int>{0});
    Click(105, 105);
    gui.Idle();
    ASSERT_EQ(SentTo(-3).size(), 2u);
    EXPECT_DOUBLE_EQ(plug.extra[1].Value(), 0.0);
}

TEST_F(MenusTest, ButtonMenuLightsWithItsValueOrFlag)
{
    auto* off = Attach(new IWMPopUpMenuControl(&plug, 400, 300, -4, Bitmap(15, 2)));
    auto* lit = Attach(new IWMPopUpMenuControl(&plug, 500, 300, -4, Bitmap(15, 2), true));
    // The rectangle starts one pixel left and two above the given point and is 34 by 18.
    EXPECT_EQ(off->GetRECT(), IRECT(399, 298, 433, 316));
    EXPECT_EQ(off->TextRECT(), IRECT(399, 302, 433, 316));
    EXPECT_EQ(off->TextStyle().color, IColor(192, 0, 0, 0));
    gui.Draw();
    // Unlit control shows frame 1, the one built with the true flag frame 2, at the same offset in
    // each.
    EXPECT_EQ(gui.PixelAt(400, 299), FrameColor(1));
    EXPECT_EQ(gui.PixelAt(500, 299), FrameColor(2));
    (void)lit;
    // A value of 1 lights the unflagged control too.
    off->SetValueFromPlug(1.0);
    gui.Draw();
    EXPECT_EQ(gui.PixelAt(400, 299), FrameColor(2));
}

TEST_F(MenusTest, AnswerForARetiredMenuIsDropped)
{
    auto* m = Attach(new IWMPopUpMenuControl(&plug, 274, 48, 16));
    script->menuAnswers.push_back(std::vector<int>{0});
    Click(280, 52);
    // The control leaves the GUI while its answer is still queued; the unique_ptr keeps ownership
    // in the test until scope end.
    std::unique_ptr<IControl> retired(gui.ReleaseControl(gui.IndexOf(m)));
    gui.Idle();
    EXPECT_TRUE(plug.sent.empty());
    // Parameter keeps its default 1.0.
    EXPECT_DOUBLE_EQ(plug.GetParam(16)->Value(), 1.0);
}

TEST_F(MenusTest, VoiceDigitsShowTwoDigitsAndPromptAMenu)
{
    auto* d = Attach(new IWMDigitsPopUpMenu(&plug, &gui, IRECT(19, 212, 43, 228)));
    // The tens and units areas overlap by two pixels, 31 to 33.
    EXPECT_EQ(d->TensRECT(), IRECT(21, 212, 33, 228));
    EXPECT_EQ(d->UnitsRECT(), IRECT(31, 212, 43, 228));
    const char* shown[] = {"01", "02", "04", "08", "12", "16", "20", "24", "32", "48", "64"};
    for (int v = 0; v <= 10; ++v) {
        plug.GetParam(288)->Set(v);
        d->Redraw();
        gui.Draw();
        // The units digit covers the tens digit's right part: probe the left.
        EXPECT_EQ(gui.PixelAt(22, 213), FrameColor(shown[v][0] - '0' + 1)) << v;
        // Frame index is digit + 1; e.g. v = 3 shows "08": frame 1 at the tens probe, frame 9 at
        // the units probe.
        EXPECT_EQ(gui.PixelAt(42, 227), FrameColor(shown[v][1] - '0' + 1)) << v;
    }

    plug.GetParam(288)->Set(3);
    script->menuAnswers.push_back(std::vector<int>{6});
    // A right click opens the menu; answer 6 is "20".
    Click(25, 215, Right());
    gui.Idle();
    ASSERT_EQ(script->menus.size(), 1u);
    const IPopupMenu& menu = script->menus[0].menu;
    ASSERT_EQ(menu.NItems(), 11);
    EXPECT_EQ(menu.GetItem(6)->text, "20");
    EXPECT_TRUE(menu.GetItem(3)->Checked());
    EXPECT_DOUBLE_EQ(plug.GetParam(288)->Value(), 6.0);
    ASSERT_FALSE(SentTo(288).empty());
    // Index 6 of eleven items: 6 / 10 = 0.6.
    EXPECT_DOUBLE_EQ(SentTo(288).back().normalized, 0.6);
    EXPECT_EQ(d->VoiceCount(), 20);

    // Index 40 lies past the table's eleven entries.
    plug.GetParam(288)->Set(40.0); // out of the table: its end, no overrun
    EXPECT_EQ(d->VoiceCount(), 128);
}

} // namespace
