// Note names, the key control and the drone button.
#include "PluginEditorFixture.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMDroneControl.h"
#include "editor/controls/IWMKeyControl.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/KeyBaseFace.h"

namespace {

using tv::test::PluginEditorTest;

// Key 60 is C3, so the octave is key / 12 - 2 and the note is key % 12; for example, 69 gives 5 -
// 2 = 3 and note 9, which is "A3", and 127 gives 8 and note 7, which is "G8". Keys below 0 or
// above 127 read "Off".
TEST(NoteName, KeysAndOctaves)
{
    struct Case {
        int key;
        const char* name;
    };
    for (Case c : {Case{0, "C-2"}, Case{1, "C#-2"}, Case{11, "B-2"}, Case{12, "C-1"}, Case{59, "B2"}, Case{60, "C3"},
                   Case{63, "D#3"}, Case{69, "A3"}, Case{127, "G8"}, Case{-1, "Off"}, Case{128, "Off"}}) {
        char text[kNoteNameLength];
        // The buffer holds kNoteNameLength characters, and sizeof passes that bound to
        // FormatNoteName.
        FormatNoteName(text, sizeof(text), c.key);
        EXPECT_STREQ(text, c.name) << c.key;
    }
}

// The 128 keys fall into ten full octaves of 12 (keys 0..119) and an eleventh group of 8 (keys
// 120..127); each leaf item carries its key number as its tag.
TEST(KeyMenu, ElevenOctaveGroupsWithTheKeysAsTags)
{
    const IPopupMenu menu = IWMKeyControl::KeyMenu(67);
    ASSERT_EQ(menu.NItems(), 11);
    EXPECT_EQ(menu.GetItem(0)->text, "C-2 - B-2");
    EXPECT_EQ(menu.GetItem(5)->text, "C3 - B3");
    EXPECT_EQ(menu.GetItem(9)->text, "C7 - B7");
    EXPECT_EQ(menu.GetItem(10)->text, "C8 - G8");
    const IPopupMenu& last = *menu.GetItem(10)->submenu;
    ASSERT_EQ(last.NItems(), 8);
    EXPECT_EQ(last.GetItem(0)->tag, 120);
    EXPECT_EQ(last.GetItem(7)->tag, 127);
    EXPECT_EQ(last.GetItem(7)->text, "G8");
    for (int g = 0; g < 10; ++g)
        EXPECT_EQ(menu.GetItem(g)->submenu->NItems(), 12);
    // Item 7 of the sixth submenu is G3, key 12 x 5 + 7, and it is ticked.
    const IPopupMenu::Item* g3 = menu.ItemAt({5, 7});
    EXPECT_EQ(g3->text, "G3");
    EXPECT_EQ(g3->tag, 67);
    EXPECT_TRUE(g3->Checked());
    // Only the key the menu was built with is ticked; its neighbour F#3 is not.
    EXPECT_FALSE(menu.ItemAt({5, 6})->Checked());

    // The drone menu puts "Off" before the eleven octave groups, so every group sits one item
    // later than in the key menu; it is ticked here because -1 means no key.
    const IPopupMenu drone = IWMDroneControl::DroneMenu(-1);
    ASSERT_EQ(drone.NItems(), 12);
    EXPECT_EQ(drone.GetItem(0)->text, "Off");
    EXPECT_TRUE(drone.GetItem(0)->Checked());
    EXPECT_EQ(drone.GetItem(11)->text, "C8 - G8");
}

class KeyDroneTest : public PluginEditorTest {};

TEST_F(KeyDroneTest, AKeyControlShowsItsParameterAndSetsItFromTheMenu)
{
    SetSlot(0, kTypeKeyGate); // Keyed Gate: block parameters 0..15 are keys
    // Without a bitmap, the key control is just text, a 32 by 12 box at the given point.
    auto* text = new IWMKeyControl(engine.operator->(), 600, 400, KeyBaseFace::kLowKey1);
    Gui().AttachControl(text);
    EXPECT_EQ(text->GetRECT(), IRECT(600, 400, 632, 412));
    EXPECT_EQ(text->TextRECT(), text->GetRECT());
    EXPECT_EQ(text->TextStyle().size, 12);
    EXPECT_EQ(text->TextStyle().color, IColor(192, 255, 255, 255));
    SetPlain(engine, KeyBaseFace::kLowKey1, 60);
    Gui().DrawAll();
    EXPECT_STREQ(text->NoteName(), "C3");
    EXPECT_EQ(text->GetTooltip(), "Key C3");

    // The queued path {5, 7} is the sixth group's eighth key, 12 x 5 + 7 = 67 (G3); Answer hands
    // it to the menu the click opened.
    script->menuAnswers.push_back(std::vector<int>{5, 7});
    Click(610, 405);
    ASSERT_EQ(script->menus.size(), 1u);
    // The menu opened while the parameter is 60 ticks {5, 0}, C3.
    EXPECT_TRUE(LastMenu().ItemAt({5, 0})->Checked()); // C3, the current key
    Answer();
    EXPECT_DOUBLE_EQ(engine->GetParam(KeyBaseFace::kLowKey1)->Value(), 67.0);
    EXPECT_EQ(text->Key(), 67);
    EXPECT_EQ(text->GetTooltip(), "Key G3");
    // No answer is queued now, so the menu closes without a choice and the parameter keeps 67.
    Click(610, 405); // closed without a choice
    Answer();
    EXPECT_DOUBLE_EQ(engine->GetParam(KeyBaseFace::kLowKey1)->Value(), 67.0);

    // On a button: no key shows "Off" on frame 1.
    IParameter* wide = engine->GetParamEx(ExtraParamIndex(6, 0));
    // The range -1..127 lets the parameter mean no key, which is shown as "Off".
    wide->InitDoubleParam("key", -1.0, -1.0, 127.0, 1.0);
    // With the button bitmap, the control takes the bitmap's frame size (34 by 18) and its text
    // sits 4 pixels below the top.
    auto* button = new IWMKeyControl(engine.operator->(), 700, 400, ExtraParamIndex(6, 0),
                                     editor::TableBitmap(editor::kBitmapButton));
    Gui().AttachControl(button);
    EXPECT_EQ(button->GetRECT(), IRECT(700, 400, 734, 418));
    EXPECT_EQ(button->TextRECT(), IRECT(700, 404, 734, 418));
    Gui().DrawAll();
    EXPECT_STREQ(button->NoteName(), "Off");
    const IBitmap& b = editor::TableBitmap(editor::kBitmapButton);
    // Frames are stacked 18 rows apart, so row 1 of the first frame is bitmap row 1; after a key
    // is chosen, the same pixel comes from row 18 + 1.
    EXPECT_EQ(Gui().PixelAt(700 + 17, 401), b.pixels->argb[1u * b.W + 17]);
    // An extra parameter is sent by the control itself.
    script->menuAnswers.push_back(std::vector<int>{0, 0});
    Click(710, 405);
    Answer();
    EXPECT_DOUBLE_EQ(wide->Value(), 0.0);
    Gui().DrawAll();
    EXPECT_EQ(Gui().PixelAt(700 + 17, 401), b.pixels->argb[(18u + 1u) * b.W + 17]);
}

// The fixed drone control only exists after the idle step.
TEST_F(KeyDroneTest, DronePlaysTheChosenNoteAndOffStopsAllNotes)
{
    tv::test::PrepareVoicePatch(engine, 3);
    Step();
    IWMDroneControl* drone = editor->Fixed().drone;
    EXPECT_EQ(drone->GetTooltip(), "Drone Mode: Off");
    Click(20, 240);
    ASSERT_EQ(script->menus.size(), 1u);
    // The menu opens on the drone button's rectangle.
    EXPECT_EQ(script->menus[0].where, IRECT(16, 234, 50, 252));
    EXPECT_TRUE(LastMenu().GetItem(0)->Checked());

    // A3: the sixth octave group is the seventh item, A its tenth key.
    script->menuAnswers.push_back(std::vector<int>{6, 9});
    Click(20, 240);
    Answer();
    EXPECT_EQ(drone->Key(), 69);
    EXPECT_EQ(drone->GetTooltip(), "Drone Mode: Note A3");
    // Two audio blocks let the engine start the drone's note, with velocity 100/127.
    tv::test::Block(engine, 2);
    const int v = tv::test::VoiceHolding(engine, 69);
    ASSERT_GE(v, 0);
    EXPECT_NEAR(engine->Voice(v).velo, 100.0 / 127.0, 1e-9);

    // {0} is "Off", which releases the held note.
    script->menuAnswers.push_back(std::vector<int>{0});
    Click(20, 240);
    Answer();
    EXPECT_EQ(drone->Key(), -1);
    EXPECT_EQ(drone->GetTooltip(), "Drone Mode: Off");
    tv::test::Block(engine, 2);
    EXPECT_LT(tv::test::VoiceHolding(engine, 69), 0);

    // A reset while the editor is shown puts the drone back to no key.
    script->menuAnswers.push_back(std::vector<int>{6, 9});
    Click(20, 240);
    Answer();
    engine->Reset();
    EXPECT_EQ(drone->Key(), 69); // stored for the editor's thread
    // The stored reset reaches the control on the editor's idle step.
    Step();
    EXPECT_EQ(drone->Key(), -1);
}

} // namespace
