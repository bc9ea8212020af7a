/*
 * Tests the program display built by editor::MakePresetMenu. It draws the current program's
 * two-digit number and its name cut to 27 characters, counting multi-byte characters whole. A
 * click on the number opens four submenus of sixteen programs. A click on the name opens a text
 * dialog whose answer renames the program the host reads and captures the engine's live settings
 * into it. Each test queues answers in the fixture's script before the click, and Settle lets the
 * queued answer take effect.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "editor/menus/IWMPresetMenu.h"
#include "editor/menus/MenuControls.h"
#include "tests/editor/menus/MenuFixture.h"

namespace {

using tv::test::Host;

// The number and name areas lie apart; the control's rectangle spans both, so (40,58,64,74) with
// (16,98,240,114) gives (16,58,240,114).
constexpr IRECT kNumber(40, 58, 64, 74);
constexpr IRECT kName(16, 98, 240, 114);

class PresetMenuTest : public tv::test::MenuFixture {
protected:
    PresetMenuTest()
    {
        // The cast gives the test access to NumberText and NameText, which it reads after each
        // DrawAll.
        menu = static_cast<IWMPresetMenu*>(Attach(editor::MakePresetMenu(gui, engine, kNumber, kName)));
    }
    std::string Name(int p) { return plug->GetPresetName(p); }

    IWMPresetMenu* menu;
};

TEST_F(PresetMenuTest, ShowsTheProgramNumberAndName)
{
    EXPECT_EQ(menu->GetRECT(), IRECT(16, 58, 240, 114));
    EXPECT_EQ(menu->TextStyle().size, 15);
    EXPECT_EQ(menu->TextStyle().face, "Arial");
    EXPECT_EQ(menu->TextStyle().color, IColor(160, 255, 255, 255));
    EXPECT_EQ(menu->TextStyle().align, IText::kAlignCenter);

    // Program 7 is drawn as "07", padded to two digits.
    engine.SelectProgram(7);
    const std::string forty = "0123456789abcdefghijABCDEFGHIJ0123456789";
    plug->GetPreset(7)->SetName(forty.c_str());
    gui.DrawAll();
    EXPECT_EQ(menu->NumberText(), "07");
    // A 40-character name keeps only its first 27 characters.
    EXPECT_EQ(menu->NameText(), forty.substr(0, 27));
    // Characters, not bytes: a letter is never cut.
    const std::string aUmlaut = "\xC3\xA4", eAcute = "\xC3\xA9";
    // 26 one-byte letters and one two-byte character make 27 characters in 28 bytes, all of which
    // are kept.
    plug->GetPreset(7)->SetName((std::string(26, 'a') + aUmlaut).c_str());
    gui.DrawAll();
    EXPECT_EQ(menu->NameText(), std::string(26, 'a') + aUmlaut);
    std::string manyE, e27;
    for (int i = 0; i < 40; ++i)
        manyE += eAcute;
    for (int i = 0; i < 27; ++i)
        e27 += eAcute;
    // 40 two-byte characters become 27 characters, which is 54 bytes, not 27 bytes.
    plug->GetPreset(7)->SetName(manyE.c_str());
    gui.DrawAll();
    EXPECT_EQ(menu->NameText(), e27);

    // Only the control's own rectangle of one empty side counts.
    IWMPresetMenu numberOnly(plug.get(), engine, kNumber, IRECT());
    EXPECT_EQ(numberOnly.GetRECT(), kNumber);
}

TEST_F(PresetMenuTest, ProgramMenuHasFourSubmenusOfSixteen)
{
    // Program 34 is live, so it is the only checked entry in the menu.
    engine.SelectProgram(34);
    plug->GetPreset(2)->SetName("Third");
    // 27 characters of 2 bytes, then a 28th.
    std::string umlauts;
    for (int i = 0; i < 28; ++i)
        umlauts += "\xC3\xB6";
    plug->GetPreset(4)->SetName(umlauts.c_str());
    // The point (50,65) lies inside kNumber, so the click opens the program menu anchored there.
    Click(50, 65);
    ASSERT_EQ(script->menus.size(), 1u);
    EXPECT_EQ(script->menus[0].where, kNumber);
    const IPopupMenu& m = script->menus[0].menu;
    ASSERT_EQ(m.NItems(), 4);
    const char* titles[] = {"00 - 15", "16 - 31", "32 - 47", "48 - 63"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m.GetItem(k)->text, titles[k]);
        const IPopupMenu& sub = *m.GetItem(k)->submenu;
        ASSERT_EQ(sub.NItems(), 16);
        for (int i = 0; i < 16; ++i) {
            const int p = 16 * k + i;
            char expected[64];
            std::snprintf(expected, sizeof expected, "%02d: %.27s", p, plug->GetPresetName(p));
            EXPECT_EQ(sub.GetItem(i)->text, p == 4 ? "04: " + umlauts.substr(0, 2 * 27) : expected);
            EXPECT_EQ(sub.GetItem(i)->Checked(), p == 34) << p;
        }
    }
    EXPECT_EQ(m.GetItem(0)->submenu->GetItem(2)->text, "02: Third");
    Settle(); // closed: nothing changes
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 34);

    // The 3rd item of "32 - 47" is program 34; the 16th of "48 - 63" is 63.
    engine.SelectProgram(0);
    script->menuAnswers.push_back(std::vector<int>{2, 2});
    Click(50, 65);
    Settle();
    // Program 0 was live before the answer, so reaching 34 shows the submenu answer {2, 2} was
    // applied.
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 34);
    script->menuAnswers.push_back(std::vector<int>{3, 15});
    Click(50, 65);
    Settle();
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 63);
    gui.DrawAll();
    EXPECT_EQ(menu->NumberText(), "63");
}

TEST_F(PresetMenuTest, RenamingReachesTheHostsProgramName)
{
    engine.SelectProgram(4);
    const std::string old = Name(4);
    engine.SetParam(kParamVolume, 0.4);
    script->textAnswers.push_back(std::string("Deep Bass"));
    // Clearing the host record means the display update and automation counted below come only
    // from the rename.
    Host().Clear();
    // The point (100,105) lies in kName. The dialog opens there with the old name, a 27-character
    // limit and the menu's 15-point text.
    Click(100, 105);
    ASSERT_EQ(script->texts.size(), 1u);
    EXPECT_EQ(script->texts[0].where, kName);
    EXPECT_EQ(script->texts[0].text, old);
    EXPECT_EQ(script->texts[0].maxChars, 27);
    EXPECT_EQ(script->texts[0].style.size, 15);
    Settle();

    vst::Effect* e = plug->GetEffect();
    char name[256] = {};
    // The host-facing dispatcher confirms the new name reaches the effect, not just the control.
    e->dispatcher(e, vst::kGetProgramName, 0, 0, name, 0.0f);
    EXPECT_STREQ(name, "Deep Bass");
    EXPECT_GE(Host().updateDisplay, 1);
    EXPECT_EQ(Host().AutomationOf(kParamVolume).size(), 1u); // every parameter reported
    gui.DrawAll();
    EXPECT_EQ(menu->NameText(), "Deep Bass");

    // The rename captured the live engine: leaving and coming back keeps it.
    engine.SelectProgram(5);
    engine.SetParam(kParamVolume, 0.9);
    plug->ApplyPreset(4);
    EXPECT_NEAR(plug->GetParam(kParamVolume)->GetNormalized(), 0.4, 1e-9);

    // An empty text keeps the name and still captures; a cancel does nothing.
    engine.SetParam(kParamVolume, 0.6);
    script->textAnswers.push_back(std::string());
    Click(100, 105);
    Settle();
    EXPECT_EQ(Name(4), "Deep Bass");
    engine.SetParam(kParamVolume, 0.1);
    plug->ApplyPreset(4);
    // The empty answer still captured 0.6, even though the name stayed the same.
    EXPECT_NEAR(plug->GetParam(kParamVolume)->GetNormalized(), 0.6, 1e-9);
    // No answer is queued, so the dialog is cancelled and nothing changes.
    Click(100, 105);
    Settle();
    EXPECT_EQ(Name(4), "Deep Bass");

    // A long text is cut at 255 characters.
    script->textAnswers.push_back(std::string(300, 'x'));
    Click(100, 105);
    Settle();
    // The stored name keeps 255 of the 300 characters, a cap apart from the 27 the dialog asks
    // for.
    EXPECT_EQ(Name(4), std::string(255, 'x'));
}

} // namespace
