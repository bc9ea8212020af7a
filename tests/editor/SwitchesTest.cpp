#include <cmath>
#include <thread>

#include "EditorTestFixture.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMSwitchControl.h"
#include "editor/controls/IWMSwitchMidiLearn.h"
#include "editor/controls/IWMUtilityKick.h"

namespace {

using tv::test::FrameColor;

class SwitchesTest : public tv::test::EditorFixture {};

TEST_F(SwitchesTest, PortaLegatoSwitchReachesTheOwnParameter301)
{
    plug.own[0].Set(1.0); // 301 "Porta Legato" on
    auto* sw = Attach(new IWMSwitchControl(&plug, 110, 146, 301, Bitmap(19, 2)));
    EXPECT_EQ(sw->GetRECT(), IRECT(110, 146, 120, 166));
    EXPECT_DOUBLE_EQ(sw->GetValue(), 1.0);
    EXPECT_FALSE(sw->Clicked());

    Click(115, 150);
    EXPECT_DOUBLE_EQ(sw->GetValue(), 0.0);
    EXPECT_TRUE(sw->Clicked());
    ASSERT_EQ(SentTo(301).size(), 1u);
    EXPECT_DOUBLE_EQ(plug.own[0].Value(), 0.0);
    gui.Draw();
    EXPECT_EQ(gui.PixelAt(112, 150), FrameColor(1));

    sw->ClearClicked();
    gui.OnMouseDblClick(115, 150, Left()); // a double click is a press
    gui.OnMouseUp(115, 150, Left());
    EXPECT_DOUBLE_EQ(sw->GetValue(), 1.0);
    EXPECT_TRUE(sw->Clicked());
    EXPECT_DOUBLE_EQ(plug.own[0].Value(), 1.0);
    Click(115, 150, Right()); // any button
    EXPECT_DOUBLE_EQ(sw->GetValue(), 0.0);
    gui.Draw();
    EXPECT_EQ(gui.PixelAt(112, 150), FrameColor(1));
}

TEST_F(SwitchesTest, SwitchWithoutParameterStartsOffAndSendsNothing)
{
    auto* sw = Attach(new IWMSwitchControl(&plug, 14, 278, -1, Bitmap(19, 2)));
    EXPECT_DOUBLE_EQ(sw->GetValue(), 0.0);
    Click(15, 280);
    EXPECT_DOUBLE_EQ(sw->GetValue(), 1.0);
    EXPECT_TRUE(plug.sent.empty());
}

TEST_F(SwitchesTest, ProgramButtonsWrapAround)
{
    auto* prev = Attach(new IWMUtilityKick(&plug, &engine, 16, 55, IWMUtilityKick::kPreviousProgram, Bitmap(4, 2)));
    auto* next = Attach(new IWMUtilityKick(&plug, &engine, 66, 55, IWMUtilityKick::kNextProgram, Bitmap(5, 2)));
    EXPECT_EQ(prev->GetRECT(), IRECT(16, 55, 38, 77));
    struct Case {
        IControl* button;
        int current;
        int expected;
    };
    for (Case c : {Case{prev, 0, 63}, Case{prev, 5, 4}, Case{next, 63, 0}, Case{next, 5, 6}}) {
        plug.SetCurrentPresetIdx(c.current);
        const IRECT r = c.button->GetRECT();
        gui.OnMouseDown(r.L + 2, r.T + 2, Left());
        gui.Draw();
        EXPECT_EQ(gui.PixelAt(r.L + 1, r.T + 1), FrameColor(2)); // pressed while held
        EXPECT_TRUE(engine.selected.empty());                    // the program changes on release
        gui.OnMouseUp(r.L + 2, r.T + 2, Left());
        gui.Draw();
        EXPECT_EQ(gui.PixelAt(r.L + 1, r.T + 1), FrameColor(1));
        ASSERT_FALSE(engine.selected.empty());
        EXPECT_EQ(engine.selected.back(), c.expected) << c.current;
        engine.selected.clear();
    }
    EXPECT_TRUE(plug.sent.empty());
}

TEST_F(SwitchesTest, LearnButtonArmsAndFlipsMode)
{
    auto* learn = Attach(new IWMSwitchMidiLearn(&plug, &engine, 191, 54, -309, Bitmap(2, 2)));
    EXPECT_EQ(learn->GetRECT(), IRECT(191, 54, 241, 76));
    EXPECT_TRUE(learn->LearnMode());

    Click(200, 60); // arm learn
    Click(200, 60); // disarm
    ASSERT_EQ(engine.arms.size(), 2u);
    EXPECT_TRUE(engine.arms[0].on);
    EXPECT_FALSE(engine.arms[0].unlearn);
    EXPECT_FALSE(engine.arms[1].on);

    Click(200, 60, Right()); // unarmed: flip to unlearn and its picture
    EXPECT_FALSE(learn->LearnMode());
    gui.Draw();
    EXPECT_EQ(gui.PixelAt(195, 58), FrameColor(101));
    Click(200, 60); // arm unlearn
    EXPECT_TRUE(engine.arms.back().on);
    EXPECT_TRUE(engine.arms.back().unlearn);
    Click(200, 60, Right()); // armed: a right click does nothing
    EXPECT_FALSE(learn->LearnMode());
    EXPECT_EQ(engine.arms.size(), 3u);

    // A learn that completes on the audio thread disarms the button; the
    // editor shows it at its next drawing.
    std::thread audio([&] {
        IMutexLock lock(plug.Mutex());
        learn->SetValueFromPlug(0.0);
    });
    audio.join();
    EXPECT_DOUBLE_EQ(learn->GetValue(), 1.0);
    gui.Draw();
    EXPECT_DOUBLE_EQ(learn->GetValue(), 0.0);

    Click(200, 60, Right()); // back to learn
    EXPECT_TRUE(learn->LearnMode());
    gui.Draw();
    EXPECT_EQ(gui.PixelAt(195, 58), FrameColor(1));
    IMouseMod both = Left();
    both.R = true; // the left button takes precedence
    Click(200, 60, both);
    EXPECT_TRUE(learn->LearnMode());
    EXPECT_TRUE(engine.arms.back().on);
    EXPECT_TRUE(plug.sent.empty());
}

TEST_F(SwitchesTest, HighlightFrameIsHiddenTranslucentAndNeverTakesThePointer)
{
    auto* sw = Attach(new IWMSwitchControl(&plug, 110, 146, -1, Bitmap(19, 2)));
    auto* frame = Attach(new IWMHilitControl(&plug, IRECT(100, 140, 130, 170)));
    EXPECT_TRUE(frame->IsHidden());
    EXPECT_EQ(frame->Color(), IColor(64, 64, 160, 255));
    gui.Draw();
    EXPECT_EQ(gui.PixelAt(101, 141), 0xFF202020u);

    frame->Hide(false);
    gui.Draw();
    // 64/255 of the frame's colour over the dark grey background.
    const std::uint32_t px = gui.PixelAt(101, 141);
    const double a = 64.0 / 255.0;
    const int expected[3] = {static_cast<int>(std::lround(32 * (1 - a) + 64 * a)),
                             static_cast<int>(std::lround(32 * (1 - a) + 160 * a)),
                             static_cast<int>(std::lround(32 * (1 - a) + 255 * a))};
    EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), expected[0], 1);
    EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), expected[1], 1);
    EXPECT_NEAR(static_cast<int>(px & 0xFF), expected[2], 1);

    Click(115, 150); // the switch under the shown frame still gets the click
    EXPECT_DOUBLE_EQ(sw->GetValue(), 1.0);
}

} // namespace
