// The idle step and the panel rebuild: when panels are built, what the
// control list holds afterwards, how retired controls are forgotten and
// deleted, and what a type without a panel of its own shows.
#include "PluginEditorFixture.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMInfoArea.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMPopUpMenuControl.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/PanelStage.h"
#include "framework/graphics/IBitmapControl.h"
#include "modules/faces/ModuleTypeIds.h"
#include "editor/BitmapTable.h"
#include "modules/faces/OscillatorFace.h"

namespace {

using tv::test::PluginEditorTest;

constexpr int kFixed = 45;
// Controls of the Oscillator panel: background, 14 controls, 2 frames.
constexpr int kOscillatorControls = 17;
// Controls of the LFO panel: background, 11 controls, its LED, 3 frames.
constexpr int kLfoControls = 16;

int BitmapOf(IControl* c)
{
    auto* b = dynamic_cast<IBitmapControl*>(c);
    return b ? b->GetBitmap().id : -1;
}

class PanelRebuildTest : public PluginEditorTest {};

TEST_F(PanelRebuildTest, NothingIsBuiltWhileHiddenThenOneRebuildWhenShown)
{
    editor->ShowOffscreen(false);
    EXPECT_TRUE(engine->PanelRebuildPending());
    for (int type : {kTypeOscillator, kTypeLadder, kTypeLFO, kTypeOscillator}) {
        engine->SetModuleType(0, type, false, true);
        Step();
    }
    engine->SetModuleType(4, kTypeOscillator, true, true);
    Step();
    EXPECT_EQ(Gui().NControls(), kFixed);
    EXPECT_TRUE(engine->PanelRebuildPending());

    editor->ShowOffscreen(true);
    const int generation = editor->PanelGeneration();
    Step();
    EXPECT_FALSE(engine->PanelRebuildPending());
    EXPECT_EQ(editor->PanelGeneration(), generation + 1);
    // Two Oscillator panels, one master backdrop, the info area.
    EXPECT_EQ(Gui().NControls(), kFixed + 2 * kOscillatorControls + 1 + 1);
    Step();
    EXPECT_EQ(editor->PanelGeneration(), generation + 1);
    EXPECT_EQ(Gui().NControls(), kFixed + 2 * kOscillatorControls + 2);
}

TEST_F(PanelRebuildTest, ListHoldsFixedControlsThenPanelsInPositionOrderThenTheInfoArea)
{
    engine->SetModuleType(0, kTypeOscillator, false, true); // Oscillator, voice: position 0
    engine->SetModuleType(1, kTypeEmpty, true, true);       // Empty master: backdrop only
    engine->SetModuleType(2, kTypeLFO, false, true);        // LFO, voice
    engine->SetModuleType(3, kTypeLFO, true, true);         // LFO, master
    Step();
    IGraphics& g = Gui();
    int i = kFixed;
    EXPECT_EQ(BitmapOf(g.GetControl(i)), editor::kBitmapModuleOsc);
    EXPECT_EQ(g.GetControl(i)->GetRECT(), IRECT(256, 24, 384, 324));
    EXPECT_NE(dynamic_cast<IWMPopUpMenuControl*>(g.GetControl(i + 1)), nullptr);
    i += kOscillatorControls;
    EXPECT_EQ(BitmapOf(g.GetControl(i)), editor::kBitmapMasterBack); // the Empty master slot
    EXPECT_EQ(g.GetControl(i)->GetRECT(), IRECT(384, 24, 512, 324));
    EXPECT_EQ(BitmapOf(g.GetControl(++i)), editor::kBitmapModuleLfo); // the voice LFO's panel
    EXPECT_EQ(g.GetControl(i)->GetRECT(), IRECT(512, 24, 640, 324));
    i += kLfoControls - 1;
    EXPECT_EQ(BitmapOf(g.GetControl(++i)), editor::kBitmapMasterBack); // the master LFO: backdrop, then its panel
    EXPECT_EQ(BitmapOf(g.GetControl(++i)), editor::kBitmapModuleLfo);
    EXPECT_EQ(g.GetControl(i)->GetRECT(), IRECT(640, 24, 768, 324));
    i += kLfoControls - 1;
    auto* info = dynamic_cast<IWMInfoArea*>(g.GetControl(++i));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(editor->InfoArea(), info);
    EXPECT_TRUE(info->IsHidden());
    EXPECT_EQ(info->GetRECT(), IRECT(128, 128, 128, 128));
    EXPECT_EQ(g.NControls(), i + 1); // Empty voice slots show nothing
    EXPECT_EQ(editor->Panel(1).Count(), 0);
    EXPECT_EQ(editor->Panel(1).FrameCount(), 0);
    EXPECT_EQ(editor->Display(1), nullptr);
    for (int slot : {2, 3}) {
        EXPECT_EQ(editor->Panel(slot).Count(), 1); // the LFO's LED
        EXPECT_EQ(editor->Panel(slot).FrameCount(), 3);
    }
    // The Oscillator's frames: audio, then sync, each over the whole panel.
    ASSERT_EQ(editor->Panel(0).FrameCount(), 2);
    EXPECT_EQ(editor->Panel(0).FrameKind(0), kSignalAudio);
    EXPECT_EQ(editor->Panel(0).FrameKind(1), kSignalSync);
    EXPECT_EQ(editor->Panel(0).Frame(0)->GetRECT(), IRECT(257, 25, 383, 323));
    // Every control is drawn after a rebuild, the fixed ones included.
    for (int k = 0; k < g.NControls(); ++k)
        EXPECT_TRUE(g.GetControl(k)->IsDirty()) << k;
}

TEST_F(PanelRebuildTest, OscillatorPanelAtAPositionOfTheLowerRow)
{
    engine->SetModuleType(0, kTypeOscillator, false, true);
    engine->MoveSlot(0, 8); // slot 0 goes to position 8: (0, 350)
    Step();
    ASSERT_EQ(engine->PanelOrder(8), 0);
    IWMPopUpMenuControl* wave = nullptr;
    for (int k = kFixed; k < Gui().NControls() && !wave; ++k)
        wave = dynamic_cast<IWMPopUpMenuControl*>(Gui().GetControl(k));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->GetRECT(), IRECT(18, 374, 76, 386));
    EXPECT_EQ(wave->ParamIdx(), OscillatorFace::kWave);
    // The coarse knob of block index 4 at (16, 64): picture at (16, 414).
    bool coarse = false;
    for (int k = kFixed; k < Gui().NControls(); ++k)
        if (auto* knob = dynamic_cast<IWMKnobMultiControlText*>(Gui().GetControl(k));
            knob && knob->ParamIdx() == OscillatorFace::kCoarse)
            coarse = knob->KnobRECT() == IRECT(16, 414, 48, 446);
    EXPECT_TRUE(coarse);
}

TEST_F(PanelRebuildTest, RetiredControlsAreDeletedOneIdleStepLater)
{
    SetSlot(0, kTypeOscillator);
    const int panel = Gui().NControls() - kFixed; // the Oscillator panel and the info area
    engine->SetModuleType(0, kTypeLadder, false, true);
    Step();
    EXPECT_EQ(editor->RetiredControlCount(), panel);
    for (int k = 0; k < kFixed; ++k)
        EXPECT_TRUE(Gui().GetControl(k)->IsAttached()); // fixed controls are never retired
    Step();
    EXPECT_EQ(editor->RetiredControlCount(), 0);
}

TEST_F(PanelRebuildTest, AControlRetiredMidDragIsForgotten)
{
    SetSlot(0, kTypeOscillator);
    Gui().Draw();
    IParameter* coarse = engine->GetParam(OscillatorFace::kCoarse);
    const double start = coarse->GetNormalized();
    // Press on the coarse knob (picture at (272, 88)) and drag upwards.
    Gui().OnMouseDown(285, 100, Left());
    Gui().OnMouseDrag(285, 90, Left());
    const double dragged = coarse->GetNormalized();
    EXPECT_GT(dragged, start);
    ASSERT_NE(Gui().CapturedControl(), nullptr);

    // The slot changes under the drag: the old knob no longer writes.
    engine->SetModuleType(0, kTypeLadder, false, true);
    const double filterValue = coarse->Value();
    Gui().OnMouseDrag(285, 60, Left());
    EXPECT_DOUBLE_EQ(coarse->Value(), filterValue);
    Step(); // rebuild: the knob is retired
    EXPECT_EQ(Gui().CapturedControl(), nullptr);
    Gui().OnMouseDrag(285, 40, Left());
    Step(); // deleted
    EXPECT_EQ(editor->RetiredControlCount(), 0);
    Gui().OnMouseDrag(285, 30, Left());
    Gui().OnMouseUp(285, 30, Left());
    EXPECT_DOUBLE_EQ(coarse->Value(), filterValue);
}

TEST_F(PanelRebuildTest, ARetiredControlWithAnOpenMenuOrATooltipIsForgotten)
{
    SetSlot(0, kTypeOscillator);
    Gui().Draw();
    // The tooltip of the Oscillator's gate selector (at (268, 153)).
    const auto t0 = IGraphics::Clock::now();
    Gui().OnMouseOver(275, 160, IMouseMod{});
    Gui().IdleAt(t0);
    Gui().IdleAt(t0 + std::chrono::milliseconds(600));
    auto* gate = dynamic_cast<IWMSourcesMenuControl*>(Gui().ControlUnderMouse());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->ParamIdx(), OscillatorFace::kGate);
    EXPECT_EQ(Gui().ShownTooltip(), "off");

    // Its menu opens with an answer on the way; the panel is rebuilt meanwhile.
    script->menuAnswers.push_back(std::vector<int>{1, 0});
    Click(275, 160);
    ASSERT_EQ(script->menus.size(), 1u);
    engine->SetModuleType(0, kTypeOscillator, false, true);
    Step();
    EXPECT_EQ(Gui().ControlUnderMouse(), nullptr);
    EXPECT_TRUE(Gui().ShownTooltip().empty());
    const int retired = editor->RetiredControlCount();
    Step(); // the menu is still open: nothing is deleted
    EXPECT_EQ(editor->RetiredControlCount(), retired);
    Answer(); // dropped: its selector is gone, and a box says so
    EXPECT_DOUBLE_EQ(engine->GetParam(OscillatorFace::kGate)->Value(), 0.0);
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].title, "Program Changed");
    Answer();
    Step();
    EXPECT_EQ(editor->RetiredControlCount(), 0);
}

TEST_F(PanelRebuildTest, PanelControlsIgnoreThePointerWhileARebuildIsDue)
{
    SetSlot(0, kTypeOscillator);
    engine->SetModuleType(5, kTypeLFO, false, true);
    Click(290, 52); // the wave menu
    EXPECT_TRUE(script->menus.empty());
    Click(115, 150); // a fixed control still works
    EXPECT_DOUBLE_EQ(engine->GetParamEx(kParamPortaLegato)->Value(), 1.0);
    Step();
    Click(290, 52);
    EXPECT_EQ(script->menus.size(), 1u);
}

TEST_F(PanelRebuildTest, EveryTypeShowsItsPanelWithoutStaleControls)
{
    // Background numbers of the panel tables, by type.
    const std::vector<std::pair<int, int>> backgrounds = {
        {kTypeOscillator, editor::kBitmapModuleOsc},
        {kTypeOscLinFM, editor::kBitmapModuleOscLinFM},
        {kTypeLadder, editor::kBitmapModuleFilter},
        {kTypeK35, editor::kBitmapModuleFilter},
        {kTypeAmplifier, editor::kBitmapModuleAmp},
        {kTypeEnvelope2, editor::kBitmapModuleEnv2},
        {kTypeLFO, editor::kBitmapModuleLfo},
        {kTypeOscFormant, editor::kBitmapModuleOscFormant},
        {kTypeAudioSwitch, editor::kBitmapModuleSeqSw},
        {kTypeOscillator2, editor::kBitmapModuleOsc2},
        {kTypeOscWavetable, editor::kBitmapModuleOsc},
        {kTypeLinEnvelope, editor::kBitmapModuleEnv2},
        {kTypeNoise, editor::kBitmapModuleNoise},
        {kTypeEnvelope, editor::kBitmapModuleEnv},
        {kTypeStereoLadder, editor::kBitmapModuleStFilter},
        {kTypeStereoK35, editor::kBitmapModuleStFilter},
        {kTypeScopeTool, editor::kBitmapModuleScope},
        {kTypeSeqClock, editor::kBitmapModuleSeqClk},
        {kTypeAnalyzer, editor::kBitmapModuleAnalyze},
        {kTypeFilterBank, editor::kBitmapModuleFilterBank},
        {kTypeStereoBbdDelay, editor::kBitmapModuleStDelay},
        {kTypeOscROMpler, editor::kBitmapModuleRompler},
        {kTypeKeyGate, editor::kBitmapModuleKeyGate},
        {kTypeKeyMod, editor::kBitmapModuleKeyGate},
        {kTypeKeySignal, editor::kBitmapModuleKeyGate},
    };
    for (auto [type, bitmap] : backgrounds)
        EXPECT_EQ(PanelLayoutFor(type)->background, bitmap) << type;
    EXPECT_EQ(PanelLayoutFor(kTypeEmpty), nullptr);
    EXPECT_EQ(PanelLayoutFor(kNumModuleTypes), nullptr);

    SetPlain(engine, kParamVoices, 0);
    for (int type = 1; type < kNumModuleTypes; ++type) {
        engine->SetModuleType(0, type, false, true);
        Step(); // rebuild
        Step(); // display refresh, retired controls deleted
        EXPECT_EQ(editor->RetiredControlCount(), 0);
        const int shown = Gui().NControls() - kFixed - 1;
        EXPECT_GT(shown, 1) << type;
        EXPECT_EQ(BitmapOf(Gui().GetControl(kFixed)), PanelLayoutFor(type)->background) << type;
    }
}

TEST_F(PanelRebuildTest, DisplayRefreshReachesVoiceZerosModuleWithoutANote)
{
    // An Envelope refreshes one display control (its LED), shown only while
    // a gate is on; the LED is shown here to see the refresh hide it.
    SetSlot(0, kTypeEnvelope);
    ASSERT_EQ(editor->Display(0), &editor->Panel(0));
    ASSERT_EQ(editor->Panel(0).Count(), 1);
    IControl* led = editor->Panel(0).DisplayControl(0);
    led->Hide(false);
    Step();
    EXPECT_TRUE(led->IsHidden());
}

TEST_F(PanelRebuildTest, ARetypedSlotGetsNoDisplayControlsUntilItsPanelIsRebuilt)
{
    // An Envelope's LED as a builder makes it: hidden, display control 0, the
    // list marked as the Envelope's.
    SetSlot(0, kTypeEnvelope);
    PanelStage stage;
    PanelBuilder b(Gui(), editor->Engine(), *editor, stage, 0, kTypeEnvelope, false, 256, 24);
    static constexpr panels::PanelEntry kLedOnly[] = {panels::Led(60, 25).AsDisplay(0)};
    b.Build({resources::bitmaps::kBitmapModuleEnv, kLedOnly});
    ASSERT_EQ(stage.panels[0].Count(), 1);
    IControl* led = stage.panels[0].DisplayControl(0);
    EXPECT_TRUE(led->IsHidden());
    EXPECT_EQ(BitmapOf(led), resources::bitmaps::kBitmapLed);
    EXPECT_EQ(stage.panels[0].Type(), kTypeEnvelope);
    editor->Panel(0) = stage.panels[0];
    EXPECT_EQ(engine->Display(0), &editor->Panel(0));

    // An LFO (one display control too) in the slot before the next rebuild:
    // the Envelope's list is not handed to it.
    engine->SetModuleType(0, kTypeLFO, false, true);
    EXPECT_EQ(engine->Display(0), nullptr);
    Step();
    EXPECT_EQ(editor->Panel(0).Type(), kTypeLFO);
}

TEST_F(PanelRebuildTest, HidingTheHighlightFramesLeavesTheInfoAreaShown)
{
    SetSlot(0, kTypeOscillator);
    editor->Panel(0).HiliteOutput(kSignalSync, 0);
    editor->InfoArea()->ShowInfo(100, 300, "text");
    EXPECT_FALSE(editor->Panel(0).Frame(1)->IsHidden());
    editor->HideHiliteFrames();
    EXPECT_TRUE(editor->Panel(0).Frame(1)->IsHidden());
    EXPECT_FALSE(editor->InfoArea()->IsHidden());
}

} // namespace
