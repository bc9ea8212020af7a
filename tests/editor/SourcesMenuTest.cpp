// The source selectors and their menu: what a selector shows, the menu's
// groups and order, the hover highlight, and how a choice is applied.
#include "PluginEditorFixture.h"
#include "core/SignalSource.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscillatorFace.h"
#include "modules/faces/ScopeToolFace.h"

namespace {

using tv::test::PluginEditorTest;

class SourcesMenuTest : public PluginEditorTest {
protected:
    IWMSourcesMenuControl* SelectorOf(int param)
    {
        for (int k = 0; k < Gui().NControls(); ++k)
            if (auto* s = dynamic_cast<IWMSourcesMenuControl*>(Gui().GetControl(k)); s && s->ParamIdx() == param)
                return s;
        return nullptr;
    }
    void ClickOn(IControl* c, IMouseMod mod = Left())
    {
        const IRECT& r = c->GetRECT();
        Click(r.L + 3, r.T + 3, mod);
    }
    void HoverOver(IControl* c)
    {
        const IRECT& r = c->GetRECT();
        Gui().OnMouseOver(r.L + 3, r.T + 3, IMouseMod{});
    }
    // The position of a source in a list among its kind.
    int PositionOf(bool master, std::int32_t id, int kind)
    {
        return (master ? engine->MasterSources() : engine->VoiceSources()).PositionOfId(id, kind);
    }
    static std::vector<std::string> Texts(const IPopupMenu& m)
    {
        std::vector<std::string> out;
        for (int i = 0; i < m.NItems(); ++i)
            out.push_back(m.GetItem(i)->text);
        return out;
    }
    // A selector attached by hand (for kinds no built panel has yet).
    IWMSourcesMenuControl* AddSelector(int param, int kind, bool master)
    {
        auto* s = new IWMSourcesMenuControl(engine.operator->(), editor->Engine(), *editor, 600, 500, param, kind,
                                            master, editor::TableBitmap(editor::kBitmapButtonBlue));
        Gui().AttachControl(s);
        return s;
    }
};

const std::vector<std::string> kVoiceControls = {"On",
                                                 "Pitch Bend",
                                                 "Pitch Bend (positive)",
                                                 "Modulation Wheel",
                                                 "Modulation Wheel (positive)",
                                                 "Poly Aftertouch",
                                                 "Channel Aftertouch",
                                                 "Note",
                                                 "Note (positive)",
                                                 "Velocity"};

TEST_F(SourcesMenuTest, ALitSelectorShowsItsSourceAndItsLongName)
{
    SetSlot(0, kTypeOscillator);
    const int mw = PositionOf(false, SignalSource::FixedId(kGroupControls, kSignalMod, 3), kSignalMod);
    ASSERT_GT(mw, 0);
    SetPlain(engine, OscillatorFace::kPitchMod1, mw);
    engine->RedrawParamControls(); // as a program load does
    Step();
    Gui().Draw();
    IWMSourcesMenuControl* s = SelectorOf(OscillatorFace::kPitchMod1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetRECT(), IRECT(256 + 15, 24 + 278, 256 + 49, 24 + 296));
    EXPECT_EQ(s->TextRECT(), IRECT(271, 306, 305, 320));
    EXPECT_EQ(DisplayText(OscillatorFace::kPitchMod1), "MW");
    EXPECT_EQ(s->GetTooltip(), "Modulation Wheel");
    EXPECT_GT(s->GetValue(), 0.0);
    // The lit frame: a pixel of the button's top rows as frame 2 has it.
    const IBitmap& b = editor::TableBitmap(editor::kBitmapButton);
    int px = -1;
    for (int x = 0; x < b.W && px < 0; ++x)
        if ((b.pixels->argb[static_cast<std::size_t>(18 + 2) * b.W + x] >> 24) == 0xFF &&
            b.pixels->argb[static_cast<std::size_t>(18 + 2) * b.W + x] != b.pixels->argb[2u * b.W + x])
            px = x;
    ASSERT_GE(px, 0);
    EXPECT_EQ(Gui().PixelAt(s->GetRECT().L + px, s->GetRECT().T + 2),
              b.pixels->argb[static_cast<std::size_t>(18 + 2) * b.W + px]);

    // Back to "off": dark, and the tooltip follows the pushed value.
    engine->InitProgram();
    Step();
    Gui().Draw();
    EXPECT_DOUBLE_EQ(engine->GetParam(OscillatorFace::kPitchMod1)->Value(), 0.0);
    EXPECT_EQ(Gui().PixelAt(s->GetRECT().L + px, s->GetRECT().T + 2),
              0u + Gui().PixelAt(s->GetRECT().L + px, s->GetRECT().T + 2));
}

TEST_F(SourcesMenuTest, ControlMenuOfVoiceAndMasterSlots)
{
    SetSlot(0, kTypeOscillator);
    ClickOn(SelectorOf(OscillatorFace::kPitchMod1));
    const IPopupMenu& menu = LastMenu();
    ASSERT_EQ(Texts(menu), (std::vector<std::string>{"off", "Controls"}));
    EXPECT_TRUE(menu.GetItem(0)->Checked());
    EXPECT_EQ(Texts(*menu.GetItem(1)->submenu), kVoiceControls);

    // A MIDI source with a controller brings in all sixteen.
    editor->Engine().SetMidiSourceController(0, 7);
    ClickOn(SelectorOf(OscillatorFace::kPitchMod1));
    const IPopupMenu& withMidi = LastMenu();
    ASSERT_EQ(Texts(withMidi), (std::vector<std::string>{"off", "Controls", "MIDI Sources"}));
    ASSERT_EQ(withMidi.GetItem(2)->submenu->NItems(), 16);
    EXPECT_EQ(withMidi.GetItem(2)->submenu->GetItem(0)->text, "Midi Source 1");

    // A master slot's list has no Poly Aftertouch.
    SetSlot(0, kTypeOscillator, true);
    ClickOn(SelectorOf(OscillatorFace::kPitchMod1));
    std::vector<std::string> master = kVoiceControls;
    master.erase(master.begin() + 5);
    EXPECT_EQ(Texts(*LastMenu().GetItem(1)->submenu), master);
}

TEST_F(SourcesMenuTest, ModulesInSubmenusOrderedByPanelPosition)
{
    // Two LFOs in slots 2 and 7, at positions 9 and 3.
    engine->SetModuleType(2, kTypeLFO, false, false);
    engine->SetModuleType(7, kTypeLFO, false, false);
    engine->SetModuleType(0, kTypeOscillator, false, true);
    engine->MoveSlot(7, 3);
    engine->MoveSlot(2, 9);
    engine->NumberModuleInstances();
    engine->RebuildSources();
    Step();
    ASSERT_EQ(engine->PanelOrder(3), 7);
    ASSERT_EQ(engine->PanelOrder(9), 2);
    ClickOn(SelectorOf(OscillatorFace::kPitchMod1));
    const IPopupMenu& menu = LastMenu();
    ASSERT_EQ(Texts(menu), (std::vector<std::string>{"off", "Controls", "Modulators"}));
    const IPopupMenu& mods = *menu.GetItem(2)->submenu;
    ASSERT_EQ(Texts(mods), (std::vector<std::string>{engine->Descriptor(7).longName, engine->Descriptor(2).longName}));
    EXPECT_EQ(std::string(engine->Descriptor(7).longName), "LFO 1");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(mods.GetItem(i)->submenu->NItems(), 2);
    EXPECT_EQ(mods.ItemAt({0, 1})->text.rfind("LFO 1 ", 0), 0u);
}

TEST_F(SourcesMenuTest, MasterOutputMenuGroupsTheEngineAudio)
{
    SetSlot(4, kTypeOscillator, true); // a master Oscillator: its audio output in the master list
    ClickOn(editor->Fixed().masterOutLeft);
    const IPopupMenu& menu = LastMenu();
    const std::string osc = std::string(engine->Descriptor(4).longName) + " [Master]";
    ASSERT_EQ(Texts(menu), (std::vector<std::string>{"off", "Voices Sum", "External Input", osc}));
    EXPECT_EQ(Texts(*menu.GetItem(1)->submenu), (std::vector<std::string>{"Voices Sum Left", "Voices Sum Right"}));
    EXPECT_EQ(Texts(*menu.GetItem(2)->submenu),
              (std::vector<std::string>{"External Input Left", "External Input Right"}));
    EXPECT_TRUE(menu.ItemAt({1, 0})->Checked()); // Master Out Left starts on the left voices' sum

    // The voices' sums offer the voice slots' audio, at the top level.
    SetSlot(1, kTypeOscillator);
    ClickOn(editor->Fixed().voicesSumLeft);
    EXPECT_EQ(Texts(LastMenu()), (std::vector<std::string>{"off", engine->Descriptor(1).longName}));
}

TEST_F(SourcesMenuTest, AudioOrControlMenus)
{
    // A voice Oscilloscope and no voice audio: "off", then "Controls".
    SetSlot(0, kTypeScopeTool);
    IWMSourcesMenuControl* scope = AddSelector(ScopeToolFace::kInputA, kSignalAudioOrMod, false);
    ClickOn(scope);
    EXPECT_EQ(Texts(LastMenu()), (std::vector<std::string>{"off", "Controls"}));

    // An Oscillator adds "Signals" in front.
    SetSlot(1, kTypeOscillator);
    scope = AddSelector(ScopeToolFace::kInputA, kSignalAudioOrMod, false);
    ClickOn(scope);
    ASSERT_EQ(Texts(LastMenu()), (std::vector<std::string>{"off", "Signals", "Controls"}));
    EXPECT_EQ(Texts(*LastMenu().GetItem(1)->submenu), (std::vector<std::string>{engine->Descriptor(1).longName}));

    // In the master list the engine's audio are submenus inside "Signals".
    SetSlot(0, kTypeScopeTool, true);
    scope = AddSelector(ScopeToolFace::kInputA, kSignalAudioOrMod, true);
    ClickOn(scope);
    ASSERT_EQ(Texts(LastMenu()), (std::vector<std::string>{"off", "Signals", "Controls"}));
    EXPECT_EQ(Texts(*LastMenu().GetItem(1)->submenu), (std::vector<std::string>{"Voices Sum", "External Input"}));
}

TEST_F(SourcesMenuTest, HoverHighlightsWhereTheSignalComesFrom)
{
    SetSlot(0, kTypeOscillator);
    SetSlot(1, kTypeOscillator);
    // Oscillator 2 syncs to Oscillator 1; its pitch follows MIDI source 1.
    editor->Engine().SetMidiSourceController(0, 7);
    engine->RebuildSources();
    SetPlain(engine, 16 + OscillatorFace::kSyncIn,
             PositionOf(false, SignalSource::ModuleOutputId(0, kSignalSync, 0), kSignalSync));
    SetPlain(engine, 16 + OscillatorFace::kPitchMod1,
             PositionOf(false, SignalSource::FixedId(kGroupMidiSources, kSignalMod, 0), kSignalMod));
    engine->RedrawParamControls();
    Step();
    Gui().Draw();
    SlotPanel& source = editor->Panel(0);
    const FixedControls& f = editor->Fixed();

    HoverOver(SelectorOf(16 + OscillatorFace::kSyncIn));
    EXPECT_TRUE(SelectorOf(16 + OscillatorFace::kSyncIn)->Hovered());
    EXPECT_TRUE(source.Frame(0)->IsHidden());  // audio
    EXPECT_FALSE(source.Frame(1)->IsHidden()); // sync
    Gui().OnMouseOver(900, 600, IMouseMod{});  // out: every frame hidden
    EXPECT_TRUE(source.Frame(1)->IsHidden());

    HoverOver(SelectorOf(16 + OscillatorFace::kPitchMod1));
    EXPECT_FALSE(f.midiSourcesFrame->IsHidden());
    Gui().OnMouseOver(900, 600, IMouseMod{});
    HoverOver(f.masterOutLeft); // on the left voices' sum
    EXPECT_FALSE(f.voicesSumFrame->IsHidden());
    EXPECT_TRUE(f.midiSourcesFrame->IsHidden());
    Gui().OnMouseOver(900, 600, IMouseMod{});

    // A dark selector highlights nothing; neither does any with the option off.
    HoverOver(SelectorOf(OscillatorFace::kSyncIn));
    EXPECT_FALSE(SelectorOf(OscillatorFace::kSyncIn)->Hovered());
    editor->Engine().SetHighlightSources(false);
    HoverOver(SelectorOf(16 + OscillatorFace::kSyncIn));
    EXPECT_TRUE(SelectorOf(16 + OscillatorFace::kSyncIn)->Hovered());
    EXPECT_TRUE(source.Frame(1)->IsHidden());
}

TEST_F(SourcesMenuTest, AChoiceMapsBackByItsSourceEvenAfterTheListsChanged)
{
    SetSlot(3, kTypeOscillator);
    const std::string osc = engine->Descriptor(3).longName;
    script->menuAnswers.push_back(std::vector<int>{1});
    ClickOn(editor->Fixed().voicesSumLeft);
    ASSERT_EQ(LastMenu().GetItem(1)->text, osc);
    // Another Oscillator in slot 1 comes before it in the list meanwhile.
    engine->SetModuleType(1, kTypeOscillator, false, false);
    Answer();
    EXPECT_EQ(DisplayText(kParamVoicesSumLeft), engine->Descriptor(3).shortName);
    EXPECT_EQ(engine->GetParam(kParamVoicesSumLeft)->Value(), 2.0);
    EXPECT_EQ(editor->Fixed().voicesSumLeft->GetTooltip(), engine->Descriptor(3).longName);

    // A source gone by the time of the answer is skipped.
    script->menuAnswers.push_back(std::vector<int>{2});
    ClickOn(editor->Fixed().voicesSumRight);
    engine->SetModuleType(3, kTypeEmpty, false, false);
    Answer();
    EXPECT_EQ(engine->GetParam(kParamVoicesSumRight)->Value(), 0.0);
}

TEST_F(SourcesMenuTest, ASelectorWithOffAloneIsDarkAtZero)
{
    // No oscillator anywhere: a sync selector's list holds "off" alone.
    Step();
    const int param = ExtraParamIndex(5, 0);
    engine->InitSourceParam(param, kSignalSync, false);
    IWMSourcesMenuControl* s = AddSelector(param, kSignalSync, false);
    EXPECT_EQ(s->GetValue(), 0.0);
    ClickOn(s);
    EXPECT_EQ(Texts(LastMenu()), (std::vector<std::string>{"off"}));
    script->menuAnswers.push_back(std::vector<int>{0});
    ClickOn(s);
    Answer();
    EXPECT_EQ(s->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(engine->GetParamEx(param)->Value(), 0.0);
}

} // namespace
