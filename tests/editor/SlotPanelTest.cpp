// A slot panel's registrations: display controls by index, highlight frames
// by kind and output index.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMSwitchControl.h"
#include "editor/panels/SlotPanel.h"
#include "tests/framework/graphics/GraphicsTestPlug.h"

namespace {

using tv::test::GraphicsTestPlug;

// Frames are looked up by kind first and then by their order among frames of that kind, so the
// sync frame in position 2 does not count toward the audio indexes.
TEST(SlotPanel, OutputsFindTheirFrameByKindAndIndex)
{
    GraphicsTestPlug plug;
    std::vector<std::unique_ptr<IWMHilitControl>> frames;
    SlotPanel panel;
    // Five audio frames (a Dual Noise) with a sync frame among them.
    for (int kind : {1, 1, 5, 1, 1, 1}) {
        frames.push_back(std::make_unique<IWMHilitControl>(&plug, IRECT(0, 0, 10, 10)));
        panel.AddHiliteFrame(frames.back().get(), kind);
    }
    // Kind 1 frames sit at positions 0, 1, 3, 4 and 5, so the third of them (index 2) is position
    // 3.
    panel.HiliteOutput(1, 2); // the third audio frame
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i]->IsHidden(), i != 3) << i;
    // Hides every frame, so the next check sees only the highlight from the sync frame at position
    // 2, the first and only kind 5 frame.
    panel.HideHiliteFrames();
    panel.HiliteOutput(5, 0);
    EXPECT_FALSE(frames[2]->IsHidden());
    panel.HideHiliteFrames();
    // An output without a frame of its own shows nothing.
    panel.HiliteOutput(1, 5);
    panel.HiliteOutput(2, 0);
    panel.HiliteOutput(5, 1);
    for (const auto& f : frames)
        EXPECT_TRUE(f->IsHidden());
}

// Display controls are addressed by the order they were added: the knob is 0 and the LED is 1.
TEST(SlotPanel, DisplayControlsByIndex)
{
    GraphicsTestPlug plug;
    IBitmap strip(tv::test::MakeStrip(32, 32, 65), 21, 65);
    IWMKnobMultiControlText knob(&plug, 16, 28, 5, strip);
    IWMHilitControl led(&plug, IRECT(0, 0, 8, 8));
    SlotPanel panel;
    panel.AddDisplayControl(&knob);
    panel.AddDisplayControl(&led);
    ASSERT_EQ(panel.Count(), 2);
    panel.SetText(0, "300");
    EXPECT_STREQ(knob.OverrideText(), "300");
    EXPECT_EQ(knob.ValueText(), "300");
    panel.SetHidden(1, false);
    EXPECT_FALSE(led.IsHidden());
    panel.SetValue(0, 0.5);
    // Cleared first so the dirty flag seen next comes from SetDirty and not from the SetValue
    // before it.
    knob.SetClean();
    panel.SetDirty(0);
    EXPECT_TRUE(knob.IsDirty());
    // Indexes outside the list do nothing.
    panel.SetText(2, "x");
    panel.SetHidden(-1, true);
    panel.SetValue(7, 1.0);
    panel.SetDirty(2);
    // Clear empties both the display list and the frame list, though no frame was added in this
    // test.
    panel.Clear();
    EXPECT_EQ(panel.Count(), 0);
    EXPECT_EQ(panel.FrameCount(), 0);
}

// TakeClick reports a button's press once and then resets, so a second call without a new press
// returns false.
TEST(SlotPanel, AButtonsClickIsTakenOnce)
{
    GraphicsTestPlug plug;
    IBitmap button(tv::test::MakeStrip(34, 18, 2), 2, 2);
    IWMSwitchControl freeze(&plug, 0, 0, -1, button);
    IWMHilitControl led(&plug, IRECT(0, 0, 8, 8));
    SlotPanel panel;
    panel.AddDisplayControl(&freeze);
    panel.AddDisplayControl(&led);
    // No press has happened yet, so there is nothing to take.
    EXPECT_FALSE(panel.TakeClick(0));
    freeze.OnMouseDown(1, 1, IMouseMod());
    EXPECT_TRUE(panel.TakeClick(0));
    EXPECT_FALSE(panel.TakeClick(0));
    EXPECT_FALSE(panel.TakeClick(1)); // not a button
    EXPECT_FALSE(panel.TakeClick(2));
    panel.Clear();
    EXPECT_EQ(panel.Count(), 0);
    EXPECT_EQ(panel.FrameCount(), 0);
}

} // namespace
