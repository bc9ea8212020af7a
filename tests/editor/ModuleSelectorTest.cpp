// The module headers: their menus and gestures post the right requests, the
// engine runs them at its next process call and the panels follow at the
// next idle step.
#include "PluginEditorFixture.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMInfoArea.h"
#include "editor/controls/IWMModuleSelector.h"
#include "framework/graphics/IBitmapControl.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::PluginEditorTest;

// Header points come from IWMModuleSelector::HeaderRECT(position), so they follow the layout at
// any position. Name aims at the type area, 60 pixels in; Sign aims at the master box, 8 pixels
// in.
class ModuleSelectorTest : public PluginEditorTest {
protected:
    // A point on the name (type area) and on the master sign of a position's header.
    static std::pair<int, int> Name(int position)
    {
        const IRECT r = IWMModuleSelector::HeaderRECT(position);
        // E.g. position 2's header at (512, 0) gives (572, 12), inside its TypeRECT from x 528.
        return {r.L + 60, r.T + 12};
    }
    static std::pair<int, int> Sign(int position)
    {
        const IRECT r = IWMModuleSelector::HeaderRECT(position);
        // x = L + 8 lies inside the master box, L + 2 to L + 16; y = T + 10 lies between its rows
        // 5 and 21.
        return {r.L + 8, r.T + 10};
    }
    void ClickAt(std::pair<int, int> p, IMouseMod mod = Left()) { Click(p.first, p.second, mod); }
    void Drag(int position, int toX, int toY)
    {
        const auto [x, y] = Name(position);
        Gui().OnMouseDown(x, y, Left());
        // A drag through the midpoint first gives the selector at least two moves before the
        // release.
        Gui().OnMouseDrag((x + toX) / 2, (y + toY) / 2, Left());
        Gui().OnMouseDrag(toX, toY, Left());
        Gui().OnMouseUp(toX, toY, Left());
    }
};

TEST_F(ModuleSelectorTest, HeaderGeometryAndDropPositions)
{
    auto* h = editor->Fixed().headers[2];
    // Headers are 128 wide from x = 256, so position 2 starts at 512.
    EXPECT_EQ(h->GetRECT(), IRECT(512, 0, 640, 24));
    EXPECT_EQ(h->MasterRECT(), IRECT(514, 5, 528, 21));
    EXPECT_EQ(h->TypeRECT(), IRECT(528, 0, 640, 24));
    EXPECT_EQ(h->TextRECT(), IRECT(512, 6, 640, 24));
    EXPECT_EQ(h->TextStyle().size, 14);
    EXPECT_EQ(h->TextStyle().style, IText::kStyleBold);
    EXPECT_EQ(h->TextStyle().color, IColor(192, 255, 255, 255));
    struct Case {
        int x, y, drop;
    };
    // Upper positions 0 to 7 run from x 256 in 128-pixel steps, lower positions 8 to 17 from x 0
    // below y 350. E.g. (700, 100): (700 - 256) / 128 = 3; (300, 400): 8 + 300 / 128 = 10. Points
    // outside the 1280 by 650 window give -1; (100, 100) gives -2.
    for (Case c : {Case{700, 100, 3}, Case{300, 400, 10}, Case{100, 100, -2}, Case{255, 0, -1}, Case{1279, 0, 7},
                   Case{0, 325, 8}, Case{1279, 649, 17}, Case{-1, 10, -1}, Case{1280, 10, -1}, Case{10, 650, -1}})
        EXPECT_EQ(IWMModuleSelector::DropPositionAt(c.x, c.y), c.drop) << c.x << "," << c.y;
}

TEST_F(ModuleSelectorTest, ALongNameIsFittedClearOfTheMasterBox)
{
    auto* h = editor->Fixed().headers[0];
    // The name starts at 272, right of the master box 256 to 272.
    EXPECT_EQ(h->NameRECT(), IRECT(272, 6, 368, 24));
    const int slot = engine->PanelOrder(0);
    auto pixels = [&](const IRECT& r) {
        std::vector<std::uint32_t> px;
        for (int y = r.T; y < r.B; ++y)
            for (int x = r.L; x < r.R; ++x)
                px.push_back(Gui().PixelAt(x, y));
        return px;
    };
    const IRECT masterBox(256, 0, 272, 24);
    SetSlot(slot, kTypeEmpty);
    Gui().DrawAll();
    const auto empty = pixels(masterBox);
    const auto emptyName = pixels(h->NameRECT());
    SetSlot(slot, kTypeLinEnvelope); // "Dual Linear Env. 1": wider than the header without its master box
    Gui().DrawAll();
    // The master box's pixels are unchanged, so the long name did not spill into it.
    EXPECT_EQ(pixels(masterBox), empty);
    EXPECT_NE(pixels(h->NameRECT()), emptyName);
}

TEST_F(ModuleSelectorTest, TypeMenuChangesTheSlotAtTheNextProcessCallAndThePanelAtTheNextIdle)
{
    SetSlot(0, kTypeOscillator);
    ClickAt(Name(0));
    ASSERT_EQ(script->menus.size(), 1u);
    const IPopupMenu& menu = LastMenu();
    // The menu opens at the header's type area.
    EXPECT_EQ(script->menus[0].where, editor->Fixed().headers[0]->TypeRECT());
    ASSERT_EQ(menu.NItems(), 9);
    EXPECT_EQ(menu.GetItem(0)->text, "None");
    EXPECT_FALSE(menu.GetItem(0)->Checked());
    const char* categories[] = {"Oscillators", "Filters",    "Amplifiers", "Processors",
                                "Modulators",  "Sequencers", "Effects",    "Tools"};
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(menu.GetItem(k)->text, categories[k - 1]);
        ASSERT_NE(menu.GetItem(k)->submenu, nullptr);
    }
    // Path {1, 0}: Oscillators, first item. The current type is ticked and disabled, so it cannot
    // be chosen again.
    const IPopupMenu::Item* osc = menu.ItemAt({1, 0});
    ASSERT_NE(osc, nullptr);
    EXPECT_EQ(osc->text, "Oscillator");
    EXPECT_TRUE(osc->Checked());
    EXPECT_FALSE(osc->Enabled());
    EXPECT_EQ(menu.ItemAt({2, 0})->text, "Filter (Ladder)");
    EXPECT_TRUE(menu.ItemAt({2, 0})->Enabled());
    EXPECT_EQ(menu.GetItem(2)->submenu->NItems(), 11);

    // Filters > Filter (Ladder): the request waits for the process call.
    script->menuAnswers.push_back(std::vector<int>{2, 0});
    ClickAt(Name(0));
    // The choice only posts a request; the slot keeps its type until Process.
    Answer();
    EXPECT_EQ(engine->Descriptor(0).type, kTypeOscillator);
    Process();
    EXPECT_EQ(engine->Descriptor(0).type, kTypeLadder);
    // The engine has changed the slot, but the panel waits for the next idle step.
    EXPECT_TRUE(engine->PanelRebuildPending());
    Step();
    // Index 45 is the first panel control, the background, for the slot at position 0.
    auto* bg = dynamic_cast<IBitmapControl*>(Gui().GetControl(45));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetBitmap().id, 29); // the filter's background

    // None empties the slot.
    script->menuAnswers.push_back(std::vector<int>{0});
    ClickAt(Name(0));
    Answer();
    Process();
    EXPECT_EQ(engine->Descriptor(0).type, kTypeEmpty);
}

TEST_F(ModuleSelectorTest, CancelledOrOutdatedMenusPostNothing)
{
    SetSlot(0, kTypeOscillator);
    ClickAt(Name(0)); // closed without a choice
    Answer();
    Process();
    EXPECT_EQ(engine->Descriptor(0).type, kTypeOscillator);

    // The slot changes while the menu is open: the answer is dropped.
    script->menuAnswers.push_back(std::vector<int>{2, 0});
    ClickAt(Name(0));
    // The slot changes between opening the menu and its answer, so the answer is dropped.
    engine->SetModuleType(0, kTypeLFO, false, true);
    Answer();
    Process();
    EXPECT_EQ(engine->Descriptor(0).type, kTypeLFO);

    // A rebuild between opening and answering drops it too.
    Step();
    script->menuAnswers.push_back(std::vector<int>{2, 0});
    ClickAt(Name(0));
    // The rebuild runs at Step, also before the answer, which drops it too.
    engine->RedrawParamControls();
    Step();
    Answer();
    Process();
    EXPECT_EQ(engine->Descriptor(0).type, kTypeLFO);
}

TEST_F(ModuleSelectorTest, MoveMenus)
{
    // An Empty slot offers only "Remove Block": it goes to the last position.
    Step();
    ClickAt(Name(0), Right());
    ASSERT_EQ(LastMenu().NItems(), 1);
    EXPECT_EQ(LastMenu().GetItem(0)->text, "Remove Block");
    script->menuAnswers.push_back(std::vector<int>{0});
    ClickAt(Name(0), Right());
    Answer();
    Process();
    // Removal moves slot 0 to the last position, 17, and the others move up one: slot 1 is now at
    // position 0.
    EXPECT_EQ(engine->PanelOrder(17), 0);
    EXPECT_EQ(engine->PanelOrder(0), 1);

    // A slot with a module: one item per position, its own ticked and disabled.
    SetSlot(1, kTypeOscillator);
    ClickAt(Name(0), Right());
    const IPopupMenu& menu = LastMenu();
    // One item for each of the 18 positions.
    ASSERT_EQ(menu.NItems(), 18);
    // Slot 1 is now at position 0, so its own item is the one ticked and disabled.
    EXPECT_EQ(menu.GetItem(0)->text, "Move to position 0 (Oscillator 1)");
    EXPECT_TRUE(menu.GetItem(0)->Checked());
    EXPECT_FALSE(menu.GetItem(0)->Enabled());
    EXPECT_EQ(menu.GetItem(5)->text,
              std::string("Move to position 5 (") + engine->Descriptor(engine->PanelOrder(5)).longName + ")");
    EXPECT_TRUE(menu.GetItem(5)->Enabled());
    script->menuAnswers.push_back(std::vector<int>{5});
    ClickAt(Name(0), Right());
    Answer();
    Process();
    // Slot 1 moved to position 5.
    EXPECT_EQ(engine->PanelOrder(5), 1);
}

TEST_F(ModuleSelectorTest, MasterSignSwitchesEmptySlotsAtOnceAndOthersThroughAMenu)
{
    Step();
    // An empty slot switches at once: no menu, only a request run at Process.
    ClickAt(Sign(0));
    EXPECT_TRUE(script->menus.empty());
    Process();
    EXPECT_EQ(engine->Descriptor(0).master, 1);
    ClickAt(Sign(0));
    Process();
    EXPECT_EQ(engine->Descriptor(0).master, 0);

    SetSlot(0, kTypeOscillator);
    ClickAt(Sign(0));
    ASSERT_EQ(script->menus.size(), 1u);
    EXPECT_EQ(script->menus[0].where, editor->Fixed().headers[0]->MasterRECT());
    const IPopupMenu& menu = LastMenu();
    ASSERT_EQ(menu.NItems(), 2);
    EXPECT_EQ(menu.GetItem(0)->text, "Change to Voice Module");
    // The slot's current voice state is the disabled item.
    EXPECT_FALSE(menu.GetItem(0)->Enabled());
    EXPECT_EQ(menu.GetItem(1)->text, "Change to Master Module");
    EXPECT_TRUE(menu.GetItem(1)->Enabled());
    script->menuAnswers.push_back(std::vector<int>{1});
    ClickAt(Sign(0));
    Answer();
    Process();
    EXPECT_EQ(engine->Descriptor(0).master, 1);
    EXPECT_EQ(engine->Descriptor(0).type, kTypeOscillator);

    // A master slot's header shows the master bar: an opaque pixel of its
    // top rows is drawn as it is in the picture.
    Step();
    Gui().Draw();
    const IBitmap& head = editor::TableBitmap(editor::kBitmapMasterHead);
    int px = -1, py = -1;
    // Searches the picture's top five rows, from x = 20, for the first pixel with alpha byte 0xFF.
    for (int y = 0; y < 5 && px < 0; ++y)
        for (int x = 20; x < 128 && px < 0; ++x)
            if ((head.pixels->argb[static_cast<std::size_t>(y) * 128 + x] >> 24) == 0xFF)
                px = x, py = y;
    ASSERT_GE(px, 0);
    // The head picture is 128 wide and drawn at x = 256, position 0's header.
    EXPECT_EQ(Gui().PixelAt(256 + px, py), head.pixels->argb[static_cast<std::size_t>(py) * 128 + px]);
    const IBitmap& back = editor::TableBitmap(editor::kBitmapBack);
    // Position 1's header at x = 384 shows the 1280-wide back picture at the same pixel instead.
    EXPECT_EQ(Gui().PixelAt(384 + px, py), back.pixels->argb[static_cast<std::size_t>(py) * 1280 + 384 + px]);
}

TEST_F(ModuleSelectorTest, DraggingMovesTheSlotOrRoutesItsOutputs)
{
    SetSlot(2, kTypeOscillator);
    Gui().Draw();
    // Drag the header of position 2 and release at (700, 100): position 3.
    const auto [x, y] = Name(2);
    Gui().OnMouseDown(x, y, Left());
    // The first drag event shows the info area as a label with the slot's long name.
    Gui().OnMouseDrag(650, 90, Left());
    IWMInfoArea* info = editor->InfoArea();
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->IsHidden());
    EXPECT_TRUE(info->LabelMode());
    EXPECT_STREQ(info->Text(), engine->Descriptor(2).longName);
    // 128 by 22, centred on x 650 (586 + 64) and starting 10 above y 90.
    EXPECT_EQ(info->BoxRECT(), IRECT(586, 80, 714, 102));
    Gui().OnMouseDrag(700, 100, Left());
    Gui().OnMouseUp(700, 100, Left());
    EXPECT_TRUE(info->IsHidden());
    Process();
    // The drop at (700, 100) is position 3.
    EXPECT_EQ(engine->PanelOrder(3), 2);
    Step();

    Drag(3, 300, 400);
    Process();
    // (300, 400) is position 10.
    EXPECT_EQ(engine->PanelOrder(10), 2);
    Step();

    // Dropped on the master section: the voices' sums take its outputs.
    EXPECT_EQ(DisplayText(kParamVoicesSumLeft), "off");
    // (100, 100) is drop position -2, the master section; no menu opens.
    Drag(10, 100, 100);
    Process();
    EXPECT_EQ(DisplayText(kParamVoicesSumLeft), engine->Descriptor(2).shortName);
    EXPECT_TRUE(script->menus.empty());
}

TEST_F(ModuleSelectorTest, TheReleasePointDecidesAClick)
{
    SetSlot(0, kTypeOscillator);
    const auto [sx, sy] = Sign(0);
    const auto [nx, ny] = Name(0);
    Gui().OnMouseDown(sx, sy, Left());
    // Pressed on the sign, released on the name: the release point picks the type menu.
    Gui().OnMouseUp(nx, ny, Left());
    ASSERT_EQ(script->menus.size(), 1u);
    EXPECT_EQ(LastMenu().GetItem(0)->text, "None"); // the type menu
}

} // namespace
