/*
 * Checks the controller-name table and the MIDI sources button. ExpectedName rebuilds each name
 * from its numbering rules, and every entry of ControllerName for 0..119 is compared with it. The
 * fixture attaches the sources control and drives it with scripted popup-menu answers. Each answer
 * path is a source item, then a range item, then a controller item. Results are read back from the
 * plugin's per-source controller numbers, from AnyAssigned and from one pixel of the drawn button.
 * The last test covers the custom tuning switch, which changes its parameter only after a tuning
 * file has been loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/menus/ControllerNames.h"
#include "editor/menus/IWMCustomTuningControl.h"
#include "editor/menus/IWMMidiSourcesControl.h"
#include "editor/menus/MenuControls.h"
#include "tests/editor/menus/MenuFixture.h"
#include "framework/StateChunk.h"

namespace {

using tv::test::Host;

// The controller names, written out from their rules.
std::string ExpectedName(int n)
{
    // For example, numbered("GP Controller", 1) yields "GP Controller 1".
    auto numbered = [](const char* stem, int k) { return std::string(stem) + " " + std::to_string(k); };
    // Kept for every number no branch below covers: 3, 9, 14, 15, 20 to 31, 85 to 87, 89, 90 and
    // 102 to 119.
    std::string name = "Undefined";
    // Indexed directly by n for 0..13; the null entries at 3 and 9 leave those numbers Undefined.
    const char* fixed[] = {"Bank Select",
                           "Modulation Wheel",
                           "Breath Controller",
                           nullptr,
                           "Foot Controller",
                           "Portamento Time",
                           "Data Entry MSB",
                           "Channel Volume",
                           "Balance",
                           nullptr,
                           "Pan",
                           "Expression Controller",
                           "Effect Control 1",
                           "Effect Control 2"};
    const char* switches[] = {"Sustain Pedal On/Off", "Portamento On/Off", "Sostenuto On/Off",
                              "Soft Pedal On/Off",    "Legato Footswitch", "Hold 2"};
    // The trailing spaces in the first and third entries belong to the expected text, because the
    // comparison is exact.
    const char* high[] = {"Effects 1 Depth ", "Effects 2 Depth", "Effects 3 Depth ", "Effects 4 Depth",
                          "Effects 5 Depth",  "Data Increment",  "Data Decrement",   "NRPN - LSB",
                          "NRPN - MSB",       "RPN - LSB",       "RPN - MSB"};
    // The n <= 13 test runs first, so fixed[n] is never read past its end; callers pass only n >=
    // 0.
    if (n <= 13 && fixed[n])
        name = fixed[n];
    else if (n >= 16 && n <= 19)
        name = numbered("GP Controller", n - 15);
    else if (n >= 32 && n <= 63)
        name = numbered("LSB for Control", n - 32);
    else if (n >= 64 && n <= 69)
        name = switches[n - 64];
    else if (n >= 70 && n <= 79)
        name = numbered("Sound Controller", n - 69);
    else if (n >= 80 && n <= 83)
        name = numbered("GP Controller", n - 75);
    else if (n == 84)
        name = "Portamento Control";
    else if (n == 88)
        name = "HiRes Velo Prefix";
    else if (n >= 91 && n <= 101)
        name = high[n - 91];
    const std::string digits = std::to_string(n);
    // Zero-padded to three digits, then four spaces: 7 gives "007    Channel Volume". The padding
    // count assumes n is below 1000.
    return std::string(3 - digits.size(), '0') + digits + "    " + name;
}

TEST(ControllerNames, TableOf120Texts)
{
    for (int n = 0; n < 120; ++n) {
        // The ASSERT ends the test before a null pointer would be compared with a string.
        ASSERT_NE(editor::ControllerName(n), nullptr) << n;
        EXPECT_EQ(editor::ControllerName(n), ExpectedName(n)) << n;
    }
    EXPECT_STREQ(editor::ControllerName(0), "000    Bank Select");
    EXPECT_STREQ(editor::ControllerName(91), "091    Effects 1 Depth ");
    // The last value is INT_MIN, written as -2147483647 - 1 because the literal 2147483648 does
    // not fit in an int.
    for (int n : {-1, -2, 120, 127, 1000, -2147483647 - 1})
        EXPECT_EQ(editor::ControllerName(n), nullptr) << n;
}

class MidiSourcesTest : public tv::test::MenuFixture {
protected:
    MidiSourcesTest()
    {
        // The control is 34 by 32 pixels; it is cast to the concrete type to reach its text and
        // assignment accessors.
        sources = static_cast<IWMMidiSourcesControl*>(
            Attach(editor::MakeMidiSourcesControl(gui, engine, IRECT(207, 149, 241, 181))));
    }
    void Choose(const std::vector<int>& path)
    {
        // The answer is queued before the click so the scripted menu can use it. Settle then lets
        // the choice reach the control.
        script->menuAnswers.push_back(path);
        Click(220, 155);
        Settle();
    }
    // This is the raw stored number; every source reads -1 once it is set to Off.
    int Controller(int source) { return plug->GetMidiSources().controller[source]; }
    // The button's frame: a pixel above the text where the two pictures differ.
    std::uint32_t Pixel()
    {
        // The bitmap holds two frames stacked vertically. The loop finds the first pixel in the
        // top four rows that differs between them, then reads that pixel on screen at the
        // control's origin. Comparing the result with the unassigned reading shows which frame is
        // drawn.
        const IBitmap b = gui.LoadIBitmap(14, "button_red.png", 2);
        int px = -1, py = -1;
        // The px < 0 test in both loop conditions stops the search at the first difference.
        for (int y = 0; y < 4 && px < 0; ++y)
            for (int x = 0; x < b.W && px < 0; ++x)
                if (b.pixels->argb[y * b.W + x] != b.pixels->argb[(y + b.FrameHeight()) * b.W + x])
                    px = x, py = y;
        EXPECT_GE(px, 0) << "the two frames do not differ above the text";
        gui.DrawAll();
        return gui.PixelAt(207 + px, 149 + py);
    }

    IWMMidiSourcesControl* sources;
};

TEST_F(MidiSourcesTest, MenuAssignsControllersAndTheButtonShowsOn)
{
    EXPECT_EQ(sources->GetRECT(), IRECT(207, 149, 241, 181));
    EXPECT_EQ(sources->TextRECT(), IRECT(207, 153, 241, 167)); // 34 x 18, one frame of two
    EXPECT_EQ(sources->TextStyle().size, 12);
    EXPECT_EQ(sources->TextStyle().color, IColor(192, 255, 255, 255));
    EXPECT_FALSE(sources->AnyAssigned());
    // Taken before any assignment, as the reference for the unlit button.
    const std::uint32_t off = Pixel();

    // No answer is queued, so the menu is only recorded; the Settle below closes it without a
    // choice.
    Click(220, 155);
    ASSERT_EQ(script->menus.size(), 1u);
    EXPECT_EQ(script->menus[0].where, sources->GetRECT());
    const IPopupMenu& m = script->menus[0].menu;
    ASSERT_EQ(m.NItems(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.GetItem(i)->text, "MIDI Source " + std::to_string(i + 1));
        const IPopupMenu& sub = *m.GetItem(i)->submenu;
        ASSERT_EQ(sub.NItems(), 5);
        EXPECT_EQ(sub.GetItem(0)->text, "Off");
        EXPECT_TRUE(sub.GetItem(0)->Checked());
        // Four ranges of thirty cover 0..119, the whole table. Item k of range r is controller 30
        // * r + k.
        const char* ranges[] = {"000 - 029", "030 - 059", "060 - 089", "090 - 119"};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(sub.GetItem(r + 1)->text, ranges[r]);
            const IPopupMenu& range = *sub.GetItem(r + 1)->submenu;
            ASSERT_EQ(range.NItems(), 30);
            for (int k = 0; k < 30; ++k)
                EXPECT_EQ(range.GetItem(k)->text, ExpectedName(30 * r + k));
        }
    }
    Settle();

    // Controller 74 (the 15th of "060 - 089") to source 3.
    Choose({2, 3, 14});
    // Path {2, 3, 14}: index 2 is "MIDI Source 3", item 3 is "060 - 089", and 30 * 2 + 14 = 74.
    EXPECT_EQ(Controller(2), 74);
    EXPECT_TRUE(sources->AnyAssigned());
    EXPECT_NE(Pixel(), off);
    Click(220, 155);
    const IPopupMenu& after = script->menus.back().menu;
    // An assigned source shows its controller's full name in brackets after the source label.
    EXPECT_EQ(after.GetItem(2)->text, "MIDI Source 3 [" + ExpectedName(74) + "]");
    EXPECT_FALSE(after.GetItem(2)->submenu->GetItem(0)->Checked());
    // Only the chosen controller is checked; Off and its neighbour are not.
    EXPECT_TRUE(after.GetItem(2)->submenu->GetItem(3)->submenu->GetItem(14)->Checked());
    EXPECT_FALSE(after.GetItem(2)->submenu->GetItem(3)->submenu->GetItem(13)->Checked());
    Settle();

    // The same controller on another source; the first item and the last.
    Choose({0, 1, 0});
    // Path {15, 4, 29} is the last source and the last controller: 30 * 3 + 29 = 119. The path
    // before it gives controller 0.
    Choose({15, 4, 29});
    // Controller 74 is assigned a second time, to source 6, and the assignment is accepted.
    Choose({5, 3, 14});
    EXPECT_EQ(Controller(0), 0);
    EXPECT_EQ(Controller(15), 119);
    EXPECT_EQ(Controller(5), 74);

    // Off for every assigned source brings the button back.
    for (int s : {0, 2, 5, 15})
        Choose({s, 0});
    // Off on the four assigned sources leaves all sixteen at -1.
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(Controller(s), -1);
    EXPECT_FALSE(sources->AnyAssigned());
    EXPECT_EQ(Pixel(), off);
}

TEST_F(MidiSourcesTest, NumbersOutsideTheTableShowAsUnassigned)
{
    // A state may carry any number; the table is never indexed by it.
    for (int c : {120, 127, -5, 5000}) {
        SCOPED_TRACE(c);
        // The number is written straight into the plugin's state, bypassing the menu.
        plug->GetMidiSources().controller[4] = c;
        EXPECT_FALSE(sources->AnyAssigned());
        Click(220, 155);
        const IPopupMenu& m = script->menus.back().menu;
        EXPECT_EQ(m.GetItem(4)->text, "MIDI Source 5");
        EXPECT_TRUE(m.GetItem(4)->submenu->GetItem(0)->Checked());
        for (int r = 1; r <= 4; ++r)
            for (int k = 0; k < 30; ++k)
                EXPECT_FALSE(m.GetItem(4)->submenu->GetItem(r)->submenu->GetItem(k)->Checked());
        Settle();
    }
    // Answers that name no controller change nothing.
    plug->GetMidiSources().controller[4] = 7;
    // Each path is incomplete or out of range: no range item, no controller item, source 16, range
    // item 5, controller 30. Each is refused and controller 4 keeps 7.
    for (const std::vector<int>& path : std::vector<std::vector<int>>{{4}, {4, 1}, {16, 0}, {4, 5, 0}, {4, 1, 30}})
        EXPECT_FALSE(sources->SourceMenuChosen(path));
    EXPECT_EQ(Controller(4), 7);
}

TEST_F(MidiSourcesTest, CustomTuningSwitchesOnlyWithACustomTuning)
{
    auto* tuning = static_cast<IWMCustomTuningControl*>(Attach(editor::MakeCustomTuningControl(gui, engine, 143, 149)));
    // The switch is 34 by 18 pixels, with its text area starting 4 pixels down.
    EXPECT_EQ(tuning->GetRECT(), IRECT(143, 149, 177, 167));
    EXPECT_EQ(tuning->TextRECT(), IRECT(143, 153, 177, 167));
    EXPECT_EQ(tuning->ParamIdx(), kParamCustomTuning);
    EXPECT_EQ(tuning->GetTooltip(), "Equal (Standard)");
    EXPECT_FALSE(tuning->Clicked());

    // Equal temperament: a click does nothing.
    Click(150, 155);
    EXPECT_DOUBLE_EQ(plug->GetParam(kParamCustomTuning)->Value(), 0.0);
    EXPECT_FALSE(tuning->Clicked());

    // A one-step Scala scale named "Wide"; Write returns the written file's path.
    const std::string path = Write("wide.scl", "! wide\nWide\n1\n2400.0\n");
    ASSERT_EQ(engine.LoadTuningFile(path, false), 0);
    gui.HandleMouseOver(true); // as the editor sets it
    // Moving the mouse over the switch refreshes its tooltip to the loaded tuning's name.
    gui.OnMouseOver(150, 155, IMouseMod{});
    EXPECT_EQ(tuning->GetTooltip(), "Wide");
    // Each click toggles the parameter 1, 0, 1, and every new value is sent to the host as
    // automation.
    for (double expected : {1.0, 0.0, 1.0}) {
        Click(150, 155);
        EXPECT_DOUBLE_EQ(plug->GetParam(kParamCustomTuning)->Value(), expected);
        EXPECT_EQ(Host().AutomationOf(kParamCustomTuning).back(), static_cast<float>(expected));
    }
    EXPECT_TRUE(tuning->Clicked());
}

} // namespace
