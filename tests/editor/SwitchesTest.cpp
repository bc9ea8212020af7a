/*
 * Checks the on/off switch and the highlight frame in the editor fixture. Each test attaches
 * controls, then clicks or draws through the fixture's gui. It then reads the control's value,
 * what was sent to the plug-in object and the drawn pixels.
 */
#include <cmath>

#include "EditorTestFixture.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMSwitchControl.h"

namespace {

using tv::test::FrameColor;

class SwitchesTest : public tv::test::EditorFixture {};

TEST_F(SwitchesTest, PortaLegatoSwitchReachesTheOwnParameter301)
{
    plug.own[0].Set(1.0); // 301 "Porta Legato" on
    // The switch's rectangle is 10 by 20 from its corner at (110, 146). It starts at 1.0 because
    // the parameter was turned on before the control was attached.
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
    // The drawn frame follows the value, not the number of clicks: both off states draw
    // FrameColor(1) at (112, 150).
    EXPECT_EQ(gui.PixelAt(112, 150), FrameColor(1));

    // Clearing the flag first proves that the double click, not the earlier click, set it.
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
    // Parameter index -1 binds no parameter, so the switch starts at 0.0 and a click only flips
    // its own value.
    auto* sw = Attach(new IWMSwitchControl(&plug, 14, 278, -1, Bitmap(19, 2)));
    EXPECT_DOUBLE_EQ(sw->GetValue(), 0.0);
    Click(15, 280);
    EXPECT_DOUBLE_EQ(sw->GetValue(), 1.0);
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
    // With a = 64/255 ≈ 0.251, red is 32 × 0.749 + 64 × 0.251 ≈ 40, green ≈ 64 and blue ≈ 88. Each
    // channel may differ by 1 for rounding.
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
