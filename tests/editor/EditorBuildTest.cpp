// The editor as the plug-in builds it: the fixed controls in their order and
// places, the bitmap table, and the fixed controls reaching the engine.
#include <cmath>
#include <functional>

#include "PluginEditorFixture.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMDigitsPopUpMenu.h"
#include "editor/controls/IWMDroneControl.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMModuleSelector.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "editor/controls/IWMSwitchControl.h"
#include "editor/controls/IWMSwitchMidiLearn.h"
#include "editor/controls/IWMUtilityKick.h"
#include "framework/graphics/BitmapCache.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/ITextControl.h"
#include "resources/img/BitmapList.h"

namespace {

using tv::test::PluginEditorTest;

// True when the control's dynamic type is T or derives from it; each row's type check uses it, and
// a null control gives false.
template <typename T>
bool Is(IControl* c)
{
    return dynamic_cast<T*>(c) != nullptr;
}

// One expected fixed control: its slot in the graphics list, a type check, the parameter index it
// reports (-1 where none), and the rectangle it must cover.
struct FixedRow {
    int index;
    std::function<bool(IControl*)> is;
    int param;
    IRECT rect; // empty: the menu controls' own geometry
};

// A knob at (x, y) with the 32 x 32 knob picture covers (x - 4, y, x + 36, y + 48);
// a selector at (x, y) with the 34 x 18 button (x - 1, y - 2, x + 33, y + 16).
IRECT KnobAt(int x, int y)
{
    // For example, KnobAt(16, 140) gives (12, 140, 52, 188), 40 wide and 48 high.
    return IRECT(x - 4, y, x + 36, y + 48);
}
IRECT SelectorAt(int x, int y)
{
    // For example, SelectorAt(80, 208) gives (79, 206, 113, 224).
    return IRECT(x - 1, y - 2, x + 33, y + 16);
}

// Type check for rows whose control class is left unchecked.
const auto kAny = [](IControl*) { return true; };

TEST_F(PluginEditorTest, FixedControlsInTheirOrderAndPlaces)
{
    IGraphics& g = Gui();
    // Asserted first so every GetControl index below stays in range: 45 is slots 0 to 24, the 18
    // headers at 25 to 42, and the two hilit frames at 43 and 44.
    ASSERT_EQ(g.NControls(), 45); // no panels before the first idle step
    EXPECT_EQ(editor->FixedControlCount(), 45);
    const std::vector<FixedRow> rows = {
        {0, Is<IBitmapControl>, -1, IRECT(0, 0, 1280, 650)},
        {1, kAny, -1, IRECT()}, // program number and name
        {2, Is<IWMUtilityKick>, -306, IRECT(16, 55, 38, 77)},
        {3, Is<IWMUtilityKick>, -307, IRECT(66, 55, 88, 77)},
        {4, kAny, -308, IRECT(136, 55, 184, 75)},
        {5, Is<IWMSwitchMidiLearn>, -309, IRECT(191, 54, 241, 76)},
        {6, Is<ITextControl>, -1, IRECT(94, 60, 134, 72)},
        {7, Is<IWMKnobMultiControlText>, 297, KnobAt(16, 140)},
        {8, Is<IWMKnobMultiControlText>, 298, KnobAt(68, 140)},
        {9, Is<IWMSwitchControl>, 301, IRECT(110, 146, 120, 166)},
        {10, kAny, 299, IRECT(143, 149, 177, 167)},
        {11, kAny, -310, IRECT(144, 167, 176, 181)},
        {12, kAny, -311, IRECT(207, 149, 241, 181)},
        {13, Is<IWMDigitsPopUpMenu>, 288, IRECT(19, 212, 43, 228)},
        {14, Is<IWMSwitchControl>, 292, IRECT(14, 278, 24, 298)},
        {15, Is<IWMKnobMultiControlText>, 291, KnobAt(144, 208)},
        {16, Is<IWMSourcesMenuControl>, 289, SelectorAt(80, 208)},
        {17, Is<IWMSourcesMenuControl>, 290, SelectorAt(80, 236)},
        {18, Is<IWMKnobMultiControlText>, 293, KnobAt(40, 272)},
        {19, Is<IWMKnobMultiControlText>, 294, KnobAt(96, 272)},
        {20, Is<IWMKnobMultiControlText>, 295, KnobAt(152, 272)},
        {21, Is<IWMKnobMultiControlText>, 296, KnobAt(208, 272)},
        {22, Is<IWMSourcesMenuControl>, 302, SelectorAt(208, 208)},
        {23, Is<IWMSourcesMenuControl>, 303, SelectorAt(208, 236)},
        {24, Is<IWMDroneControl>, -312, IRECT(16, 234, 50, 252)},
        {43, Is<IWMHilitControl>, -1, IRECT(0, 192, 128, 256)},
        {44, Is<IWMHilitControl>, -1, IRECT(196, 124, 252, 188)},
    };
    // Each failure message carries the slot index, and the null assert stops the row before the
    // control is dereferenced.
    for (const FixedRow& r : rows) {
        IControl* c = g.GetControl(r.index);
        ASSERT_NE(c, nullptr) << r.index;
        EXPECT_TRUE(r.is(c)) << r.index;
        EXPECT_EQ(c->ParamIdx(), r.param) << r.index;
        // Only row 1 has an empty rectangle, so its geometry is skipped.
        if (!r.rect.Empty()) {
            EXPECT_EQ(c->GetRECT(), r.rect) << r.index;
        }
    }
    // Slots 25 to 42 hold the 18 module headers, each reporting its position in the strip.
    for (int i = 0; i < 18; ++i) {
        auto* h = dynamic_cast<IWMModuleSelector*>(g.GetControl(25 + i));
        ASSERT_NE(h, nullptr) << i;
        EXPECT_EQ(h->Position(), i);
        // Headers 0 to 7 sit in the top row starting two cells in, and 8 to 17 fill the lower row
        // from the left edge: i = 0 gives x 256, y 0; i = 7 gives x 1152; i = 8 gives x 0, y 326.
        const int x = i < 8 ? 128 * (i + 2) : 128 * (i - 8);
        const int y = i < 8 ? 0 : 326;
        EXPECT_EQ(h->GetRECT(), IRECT(x, y, x + 128, y + 24)) << i;
        // The editor's header array must hold the same controls in the same order as the graphics
        // list.
        EXPECT_EQ(editor->Fixed().headers[static_cast<std::size_t>(i)], h);
    }
    // Spot-checks the wrap between the two header rows.
    EXPECT_EQ(g.GetControl(25 + 8)->GetRECT(), IRECT(0, 326, 128, 350));
    EXPECT_EQ(g.GetControl(25 + 7)->GetRECT(), IRECT(1152, 0, 1280, 24));

    // The selectors' kinds and lists, the frames' colours and visibility.
    const FixedControls& f = editor->Fixed();
    // All four output selectors list audio signals; only the first and last are checked for the
    // master flag.
    for (auto* s : {f.voicesSumLeft, f.voicesSumRight, f.masterOutLeft, f.masterOutRight})
        EXPECT_EQ(s->Kind(), kSignalAudio);
    EXPECT_FALSE(f.voicesSumLeft->Master());
    EXPECT_TRUE(f.masterOutRight->Master());
    EXPECT_EQ(f.voicesSumFrame->Color(), IColor(64, 64, 160, 255));
    EXPECT_EQ(f.midiSourcesFrame->Color(), IColor(64, 255, 255, 0));
    EXPECT_TRUE(f.voicesSumFrame->IsHidden());
    EXPECT_TRUE(f.midiSourcesFrame->IsHidden());
    EXPECT_EQ(f.drone->Key(), -1);
    EXPECT_TRUE(f.learnButton->LearnMode());
    // The same control the table checks at slot 9 with parameter 301.
    EXPECT_EQ(f.portaLegato, g.GetControl(9));
    EXPECT_EQ(f.versionLabel->GetText(), "v1.2.4");
    // The knobs in slots 7, 8, 15 and 18 all use a mouse-wheel step of 0.001.
    for (int i : {7, 8, 15, 18})
        EXPECT_DOUBLE_EQ(dynamic_cast<IWMKnobMultiControlText*>(g.GetControl(i))->WheelStep(), 0.001) << i;

    // The host sees the editor and its size.
    EXPECT_NE(engine->GetEffect()->flags & vst::kFlagHasEditor, 0);
    vst::Rect r{};
    // Asserted so the size is read only after the engine has filled the rectangle; it matches the
    // 1280 x 650 background at slot 0.
    ASSERT_TRUE(engine->GetEditorRect(&r));
    EXPECT_EQ(r.right - r.left, 1280);
    EXPECT_EQ(r.bottom - r.top, 650);
}

TEST_F(PluginEditorTest, EveryBitmapDecodesWithItsSizeAndFrames)
{
    // Slot 0 holds an empty picture that still reports one frame, and index 72, one past the
    // table, is empty too.
    ASSERT_EQ(editor::BitmapTableSize(), 72);
    EXPECT_TRUE(editor::TableBitmap(0).Empty());
    EXPECT_EQ(editor::TableBitmap(0).N, 1);
    // Every listed bitmap keeps its number as id, holds width x height pixels in one buffer, and
    // stacks its frames vertically.
    for (const resources::BitmapInfo& info : resources::kBitmaps) {
        const IBitmap& b = editor::TableBitmap(info.number);
        ASSERT_FALSE(b.Empty()) << info.file;
        EXPECT_EQ(b.W, info.width) << info.file;
        EXPECT_EQ(b.H, info.height) << info.file;
        EXPECT_EQ(b.N, info.frames) << info.file;
        EXPECT_EQ(b.id, info.number);
        EXPECT_EQ(b.pixels->argb.size(), static_cast<std::size_t>(info.width) * info.height) << info.file;
        EXPECT_FALSE(b.framesAreHorizontal);
    }
    // Spot checks against the sizes the controls' geometry relies on.
    EXPECT_EQ(editor::TableBitmap(1).W, 1280);
    EXPECT_EQ(editor::TableBitmap(1).H, 650);
    EXPECT_EQ(editor::TableBitmap(21).FrameHeight(), 32);
    EXPECT_EQ(editor::TableBitmap(21).N, 65);
    EXPECT_EQ(editor::TableBitmap(6).FrameWidth(), 12);
    EXPECT_EQ(editor::TableBitmap(6).FrameHeight(), 16);
    EXPECT_EQ(editor::TableBitmap(19).FrameHeight(), 20);
    EXPECT_TRUE(editor::TableBitmap(72).Empty());

    // A second plug-in object builds its own controls from the same table.
    tv::test::Engine second(44100.0, 512, true, TarnvaleEditorFactory());
    auto* other = dynamic_cast<TarnvaleEditor*>(second->GetEditorLink());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Graphics().NControls(), 45);
    EXPECT_EQ(editor::BitmapTableSize(), 72);
    // The table and the process-wide cache hold the same pixel storage for a number, so the second
    // editor's build does not duplicate it.
    EXPECT_EQ(editor::TableBitmap(21).pixels, BitmapCache::Instance().Find(21).pixels);
}

TEST_F(PluginEditorTest, PortaLegatoSwitchReachesParameter301)
{
    IParameter* legato = engine->GetParamEx(kParamPortaLegato);
    // Reset to 0 and drawn first, so the click starts from a known state.
    legato->Set(0.0);
    Step();
    Gui().Draw();
    // Both clicks land inside the switch's rectangle (110, 146, 120, 166), and each one toggles
    // the value.
    Click(115, 150);
    EXPECT_DOUBLE_EQ(legato->Value(), 1.0);
    EXPECT_TRUE(editor->Fixed().portaLegato->Clicked());
    Click(112, 160);
    EXPECT_DOUBLE_EQ(legato->Value(), 0.0);
    // Out Trigger, a host parameter, beside it.
    const double before = engine->GetParam(kParamOutTrigger)->Value();
    // Inside the slot 14 switch (14, 278, 24, 298); only a change of value is checked, not its
    // direction.
    Click(18, 285);
    EXPECT_NE(engine->GetParam(kParamOutTrigger)->Value(), before);
}

TEST_F(PluginEditorTest, VolumeKnobDragsAndTheHostParameterFollows)
{
    Step();
    engine->SetParamFromEditor(kParamVolume, 0.2);
    Gui().RefreshParamControls();
    Gui().Draw();
    // (160, 220) lies inside the volume knob's rectangle (140, 208, 180, 256) at slot 15.
    Gui().OnMouseDown(160, 220, Left());
    Gui().OnMouseDrag(160, 196, Left()); // 24 pixels up on a 48-pixel knob: +24 / (48 x 4)
    Gui().OnMouseUp(160, 196, Left());
    EXPECT_NEAR(engine->GetParam(kParamVolume)->GetNormalized(), 0.2 + 0.125, 1e-9);
}

TEST_F(PluginEditorTest, ProgramButtonsStepAndWrapAround)
{
    engine->SelectProgram(0);
    // Both buttons are 22 pixels square at (16, 55) and (66, 55); stepping back from 0 wraps to 63
    // and forward from 63 wraps to 0.
    Click(20, 60); // previous
    EXPECT_EQ(engine->GetCurrentPresetIdx(), 63);
    Click(70, 60); // next
    EXPECT_EQ(engine->GetCurrentPresetIdx(), 0);
    Click(70, 60);
    EXPECT_EQ(engine->GetCurrentPresetIdx(), 1);
    // A program change leaves a panel rebuild pending for the next idle step.
    EXPECT_TRUE(engine->PanelRebuildPending());
}

TEST_F(PluginEditorTest, LearnButtonArmsUnlearnsAndIsResetByTheEngine)
{
    // (200, 60) lies in the learn switch's rectangle (191, 54, 241, 76) at slot 5.
    Click(200, 60);
    EXPECT_TRUE(engine->IsLearning());
    Click(200, 60);
    EXPECT_FALSE(engine->IsLearning());

    // Unlearn: a right click while disarmed flips the mode; armed, the next
    // controller forgets its parameter and the engine disarms the button.
    engine->SetMidiLearnEntry(7, kParamVolume);
    Click(200, 60, Right());
    EXPECT_FALSE(editor->Fixed().learnButton->LearnMode());
    Click(200, 60);
    EXPECT_TRUE(engine->IsLearning());
    // Controller 7 on channel 1 with value 64, the controller mapped to volume above.
    engine.Midi(0, 0xB0, 7, 64);
    EXPECT_FALSE(engine->IsLearning());
    EXPECT_EQ(engine->MidiLearnTarget(7), -1);
    // The engine only flags the reset, and the button's value changes at the next Draw.
    EXPECT_DOUBLE_EQ(editor->Fixed().learnButton->GetValue(), 1.0); // shown at the next drawing
    Gui().Draw();
    EXPECT_DOUBLE_EQ(editor->Fixed().learnButton->GetValue(), 0.0);
}

TEST_F(PluginEditorTest, VersionLabelShowsTheEffectVariantAfterAReset)
{
    Gui().Draw();
    EXPECT_EQ(editor->Fixed().versionLabel->GetText(), "v1.2.4");
    // Clearing the synth flag and resetting the engine makes the next Draw add the FX suffix.
    engine->GetEffect()->flags &= ~vst::kFlagIsSynth;
    engine->Reset();
    Gui().Draw();
    EXPECT_EQ(editor->Fixed().versionLabel->GetText(), "v1.2.4FX");
}

} // namespace
