// The panels of the envelopes, the oscillator family, the filters,
// resonators and equalizers, the analyzer and the filter bank, built by the
// real editor of a plug-in object: what each panel holds at positions 0 and
// 8, which frame a hovered selector lights, the envelope LED, the formant
// knob's shared place and the filter bank's Set menu.
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PluginEditorFixture.h"
#include "core/SignalSource.h"
#include "editor/controls/IWMFilterBankSetControl.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "editor/panels/SlotPanel.h"
#include "framework/graphics/IBitmapControl.h"
#include "modules/faces/AnalyzerFace.h"
#include "modules/faces/EnvelopeFace.h"
#include "modules/faces/FilterBankFace.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscFormantFace.h"
#include "modules/faces/OscLinFMFace.h"
#include "resources/img/BitmapList.h"

namespace {

using tv::test::PluginEditorTest;
using tv::test::SetPlain;

// Find starts its scan at this control index, and the count check subtracts it, so only controls
// from this index on are counted as the panel's own.
constexpr int kFixed = 45;
constexpr int kSetSpot = 1000; // a probe of the filter bank's Set control
constexpr int kExtra = 2000;   // a probe of extra parameter (kExtra + k)

// Rectangles relative to the panel, as the panel tables give positions: a
// knob's picture, a selector's button at (x - 1, y - 2), a text menu, a switch.
IRECT KnobAt(int x, int y)
{
    // A knob's picture is a 32 by 32 square: KnobAt(80, 248) gives {80, 248, 112, 280}, which the
    // test then shifts by the panel's corner.
    return {x, y, x + 32, y + 32};
}
IRECT SmallKnobAt(int x, int y)
{
    return {x, y, x + 24, y + 24};
}
IRECT SelectorAt(int x, int y)
{
    // SelectorAt(16, 22) gives {15, 20, 49, 38}, a button 34 wide and 18 tall that starts one
    // pixel left of and two pixels above the table position.
    return {x - 1, y - 2, x + 33, y + 16};
}
IRECT MenuAt(int x, int y)
{
    return {x, y, x + 58, y + 12};
}
IRECT SwitchAt(int x, int y)
{
    return {x, y, x + 10, y + 20};
}
IRECT LedAt(int x, int y)
{
    return {x, y, x + 8, y + 8};
}
// The frame that covers the whole panel less a one-pixel border, 126 by 298; single-output panels
// light this frame.
const IRECT kWhole{1, 1, 127, 299};

// A control expected at `rect`; Find turns `param` into a control, so the three ranges in its
// comment choose three ways of matching.
struct Probe {
    int param; // block index, kExtra + k, or kSetSpot
    IRECT rect;
};
// Passing (kind, index) to HiliteOutput must light exactly this one frame and no other.
struct FrameProbe {
    int kind, index;
    IRECT rect;
};
// A display control of the panel, checked by type and by its shown rectangle, in the order
// DisplayControl(i) returns them.
struct DisplayProbe {
    bool led; // else a knob
    IRECT rect;
};
// The expectations for one module type, checked at both panel positions by the first test.
struct PanelRow {
    int type;
    int controls; // background included
    std::vector<DisplayProbe> displays;
    // The number of frames of each signal kind: audio, control and gate are counted at index kind
    // - 1 and sync at index 3, as in the first test's counting loop.
    std::array<int, 4> frames; // audio, control, gate, sync
    std::vector<Probe> probes;
    std::vector<FrameProbe> frameProbes;
};

const std::vector<PanelRow>& Rows()
{
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<PanelRow> rows = {
        {kTypeEnvelope,
         17,
         {{true, LedAt(60, 25)}},
         {0, 1, 0, 0},
         {{0, SelectorAt(16, 22)}, {4, SelectorAt(48, 88)}, {12, KnobAt(80, 248)}},
         {{2, 0, kWhole}}},
        {kTypeEnvelope2,
         15,
         {{true, LedAt(8, 11)}, {true, LedAt(112, 11)}},
         {0, 2, 0, 0},
         {{1, SelectorAt(80, 24)}, {7, KnobAt(80, 184)}},
         {{2, 0, {1, 1, 63, 299}}, {2, 1, {65, 1, 127, 299}}}},
        {kTypeEnvelope4,
         21,
         {{true, LedAt(8, 11)}, {true, LedAt(112, 11)}, {true, LedAt(8, 163)}, {true, LedAt(112, 163)}},
         {0, 4, 0, 0},
         {{2, SelectorAt(16, 176)}, {11, KnobAt(80, 248)}},
         {{2, 3, {63, 151, 127, 299}}}},
        {kTypeLinEnvelope,
         14,
         {{true, LedAt(8, 11)}, {true, LedAt(112, 10)}},
         {0, 1, 0, 0},
         {{0, SelectorAt(16, 24)}, {2, KnobAt(16, 56)}},
         {{2, 0, kWhole}}},
        {kTypeOscLinFM,
         18,
         {},
         {1, 0, 0, 1},
         {{0, MenuAt(18, 24)}, {2, SelectorAt(16, 212)}, {12, SmallKnobAt(52, 120)}},
         {{5, 0, kWhole}}},
        {kTypeOscFormant,
         16,
         {{false, KnobAt(16, 28)}, {false, KnobAt(16, 28)}},
         {1, 0, 0, 0},
         {{0, MenuAt(3, 11)}, {3, KnobAt(80, 28)}, {13, SelectorAt(80, 280)}},
         {{1, 0, kWhole}}},
        {kTypeOscillator2,
         17,
         {},
         {2, 0, 0, 2},
         {{1, MenuAt(68, 24)}, {3, KnobAt(80, 176)}, {11, SelectorAt(80, 280)}},
         {{1, 0, {1, 1, 63, 299}}, {5, 1, {65, 1, 127, 299}}}},
        {kTypeNoise,
         18,
         {},
         {5, 0, 0, 0},
         {{6, KnobAt(16, 172)}, {11, SelectorAt(80, 280)}},
         {{1, 1, {63, 1, 127, 149}}, {1, 4, kWhole}}},
        {kTypeLadder,
         17,
         {},
         {1, 0, 0, 0},
         {{11, SmallKnobAt(52, 46)}, {0, MenuAt(3, 90)}, {14, SelectorAt(80, 208)}},
         {{1, 0, kWhole}}},
        {kTypeK35, 17, {}, {1, 0, 0, 0}, {{11, SmallKnobAt(52, 46)}, {12, SmallKnobAt(20, 188)}}, {}},
        {kTypeStereoLadder,
         18,
         {},
         {2, 0, 0, 0},
         {{1, KnobAt(16, 124)}, {0, MenuAt(3, 90)}},
         {{1, 0, kWhole}, {1, 1, kWhole}}},
        {kTypeStereoK35, 18, {}, {2, 0, 0, 0}, {{2, KnobAt(80, 104)}}, {{1, 1, kWhole}}},
        {kTypeComb, 18, {}, {1, 0, 0, 0}, {{15, SelectorAt(80, 208)}, {13, SmallKnobAt(84, 156)}}, {}},
        {kTypeStereoComb, 19, {}, {2, 0, 0, 0}, {{14, SelectorAt(80, 194)}}, {{1, 1, kWhole}}},
        {kTypeResonators,
         17,
         {},
         {4, 0, 0, 0},
         {{0, KnobAt(48, 88)}, {2, KnobAt(48, 168)}},
         {{1, 0, kWhole}, {1, 3, {72, 120, 120, 168}}}},
        {kTypeStereoResonators, 15, {}, {2, 0, 0, 0}, {{3, KnobAt(80, 128)}}, {{1, 1, kWhole}}},
        {kTypeEQ10,
         18,
         {},
         {2, 0, 0, 0},
         {{4, SwitchAt(60, 32)}, {5, SmallKnobAt(12, 92)}, {9, SmallKnobAt(12, 260)}, {14, SmallKnobAt(92, 260)}},
         {{1, 1, kWhole}}},
        {kTypeParaEQ5,
         18,
         {},
         {2, 0, 0, 0},
         {{5, SmallKnobAt(20, 92)}, {6, SmallKnobAt(84, 92)}, {14, SmallKnobAt(84, 260)}},
         {}},
        {kTypeAnalyzer,
         25,
         {},
         {0, 10, 0, 0},
         {{12, KnobAt(8, 160)}, {13, SwitchAt(19, 234)}, {11, SmallKnobAt(92, 254)}},
         {{2, 2, {44, 132, 86, 179}}, {2, 9, {86, 248, 127, 295}}}},
        {kTypeFilterBank,
         29,
         {},
         {2, 0, 0, 0},
         {{13, KnobAt(8, 160)},
          {kExtra + 0, SelectorAt(48, 48)},
          {kExtra + 9, SelectorAt(88, 280)},
          {kSetSpot, {8, 280, 40, 292}}},
         {{1, 1, kWhole}}},
    };
    return rows;
}

class OscEnvFilterPanelsTest : public PluginEditorTest {
protected:
    // The panel of slot 0 holding `type` at `position` (0 or 8); its corner.
    std::pair<int, int> ShowAt(int type, int position)
    {
        // Slot 0 takes the type, then the loop moves whichever panel position shows slot 0 to
        // `position`, unless it is already there.
        engine->SetModuleType(0, type, false, true);
        for (int at = 0; at < kNumSlots; ++at)
            if (engine->PanelOrder(at) == 0 && at != position)
                engine->MoveSlot(at, position);
        // Step rebuilds the panels so that the new type and order are on screen before anything is
        // read.
        Step();
        EXPECT_EQ(engine->PanelOrder(position), 0);
        // Panel position 0 has its corner at (256, 24) and position 8 at (0, 350); every probe
        // rectangle is offset by this corner.
        return position == 0 ? std::pair{256, 24} : std::pair{0, 350};
    }
    IControl* Find(int probe)
    {
        // Returns the first match. kSetSpot matches the filter bank's Set control. Any other probe
        // matches a control that is not a hilite control and whose parameter index is the probe
        // itself, or, for kExtra + k, slot 0's extra parameter k. Returns nullptr if nothing
        // matches.
        for (int k = kFixed; k < Gui().NControls(); ++k) {
            IControl* c = Gui().GetControl(k);
            if (probe == kSetSpot ? dynamic_cast<IWMFilterBankSetControl*>(c) != nullptr
                                  : !dynamic_cast<IWMHilitControl*>(c) &&
                                        c->ParamIdx() == (probe >= kExtra ? ExtraParamIndex(0, probe - kExtra) : probe))
                return c;
        }
        return nullptr;
    }
    // A knob's picture, else the control's rectangle.
    static IRECT Shown(IControl* c)
    {
        auto* knob = dynamic_cast<IWMKnobMultiControlText*>(c);
        // Knob probes describe only the picture, so a knob is compared by KnobRECT and every other
        // control by its full rectangle.
        return knob ? knob->KnobRECT() : c->GetRECT();
    }
    // The frames of slot 0's panel that are shown.
    std::vector<IRECT> LitFrames()
    {
        std::vector<IRECT> lit;
        // The rectangles of the unhidden frames, in frame order, so the tests can compare them
        // against an exact one-element or empty vector.
        for (int i = 0; i < editor->Panel(0).FrameCount(); ++i)
            if (!editor->Panel(0).Frame(i)->IsHidden())
                lit.push_back(editor->Panel(0).Frame(i)->GetRECT());
        return lit;
    }
    // The position of a source id within the voice sources of one kind; the tests treat a result
    // above zero as "listed".
    int Position(std::int32_t id, int kind) { return engine->VoiceSources().PositionOfId(id, kind); }
};

TEST_F(OscEnvFilterPanelsTest, EachPanelHoldsItsControlsDisplaysAndFramesAtPositionsZeroAndEight)
{
    for (const PanelRow& row : Rows()) {
        for (int position : {0, 8}) {
            SCOPED_TRACE("type " + std::to_string(row.type) + " at position " + std::to_string(position));
            const auto [x, y] = ShowAt(row.type, position);
            // The row's count includes the background, and the control left over after the panel's
            // own and the kFixed leading ones is the info area.
            EXPECT_EQ(Gui().NControls() - kFixed - 1, row.controls); // less the info area
            SlotPanel& panel = editor->Panel(0);
            EXPECT_EQ(panel.Type(), row.type);
            // An ASSERT, so the loop below never indexes past row.displays.
            ASSERT_EQ(panel.Count(), static_cast<int>(row.displays.size()));
            for (int i = 0; i < panel.Count(); ++i) {
                IControl* c = panel.DisplayControl(i);
                if (row.displays[i].led) {
                    auto* led = dynamic_cast<IBitmapControl*>(c);
                    ASSERT_NE(led, nullptr) << i;
                    EXPECT_EQ(led->GetBitmap().id, resources::bitmaps::kBitmapLed);
                } else {
                    ASSERT_NE(dynamic_cast<IWMKnobMultiControlText*>(c), nullptr) << i;
                }
                // For the Envelope at position 0, LedAt(60, 25) becomes {316, 49, 324, 57}, the
                // same rectangle the LED test checks.
                EXPECT_EQ(Shown(c), row.displays[i].rect.Offset(x, y)) << i;
            }
            std::array<int, 4> frames{};
            for (int i = 0; i < panel.FrameCount(); ++i) {
                // Every frame must be of a kind from audio to sync, and never kSignalAudioOrMod,
                // so the bucket index below stays within 0 to 3.
                ASSERT_GE(panel.FrameKind(i), kSignalAudio);
                ASSERT_LE(panel.FrameKind(i), kSignalSync);
                ASSERT_NE(panel.FrameKind(i), kSignalAudioOrMod);
                ++frames[panel.FrameKind(i) == kSignalSync ? 3 : panel.FrameKind(i) - 1];
                // Before any highlight, every frame starts out hidden.
                EXPECT_TRUE(panel.Frame(i)->IsHidden());
            }
            EXPECT_EQ(frames, row.frames);
            for (const Probe& p : row.probes) {
                IControl* c = Find(p.param);
                ASSERT_NE(c, nullptr) << "parameter " << p.param;
                EXPECT_EQ(Shown(c), p.rect.Offset(x, y)) << "parameter " << p.param;
            }
            for (const FrameProbe& f : row.frameProbes) {
                // Each probe lights one output; the frames are hidden again so that the next probe
                // sees only its own frame.
                panel.HiliteOutput(f.kind, f.index);
                EXPECT_EQ(LitFrames(), std::vector<IRECT>{f.rect.Offset(x, y)}) << f.kind << "/" << f.index;
                editor->HideHiliteFrames();
            }
        }
    }
}

TEST_F(OscEnvFilterPanelsTest, AHoveredSelectorLightsTheFrameOfItsSourcesOutput)
{
    // Slot 1, an Osc. Lin.FM, hovers with its FM input (audio), its first
    // pitch modulation (control) and its sync input.
    struct Case {
        int type, kind, index;
        std::optional<IRECT> lit;
    };
    // Each case is a type for slot 0, an output of that slot and the frame that the hovered
    // selector should light, or nullopt when the output has no frame. The Lin. Envelope has a
    // single control frame, so its output 1 lights nothing.
    const Case cases[] = {
        {kTypeEnvelope4, kSignalMod, 2, IRECT(1, 151, 65, 299)},
        {kTypeLinEnvelope, kSignalMod, 0, kWhole},
        {kTypeLinEnvelope, kSignalMod, 1, std::nullopt},
        {kTypeNoise, kSignalAudio, 3, IRECT(63, 151, 127, 299)}, // "Pink Noise B"
        {kTypeNoise, kSignalAudio, 4, kWhole},                   // "Summed Output"
        {kTypeOscillator2, kSignalSync, 1, IRECT(65, 1, 127, 299)},
        {kTypeResonators, kSignalAudio, 1, IRECT(8, 120, 56, 168)},
        {kTypeResonators, kSignalAudio, 2, IRECT(40, 160, 88, 208)},
        {kTypeResonators, kSignalAudio, 3, IRECT(72, 120, 120, 168)},
        {kTypeStereoLadder, kSignalAudio, 1, kWhole},
        {kTypeStereoComb, kSignalAudio, 0, kWhole},
        {kTypeStereoResonators, kSignalAudio, 1, kWhole},
        {kTypeParaEQ5, kSignalAudio, 1, kWhole},
        {kTypeAnalyzer, kSignalMod, 2, IRECT(44, 132, 86, 179)},
    };
    // Slot 1 keeps this type for every case; only slot 0 changes.
    engine->SetModuleType(1, kTypeOscLinFM, false, true);
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", kind " + std::to_string(c.kind) + ", output " +
                     std::to_string(c.index));
        engine->SetModuleType(0, c.type, false, true);
        // The kind chooses the selector: audio uses the FM input, control uses the first pitch
        // modulation and any other kind uses the sync input.
        const int selector = 16 + (c.kind == kSignalAudio ? OscLinFMFace::kFmIn
                                   : c.kind == kSignalMod ? OscLinFMFace::kPitchMod1
                                                          : OscLinFMFace::kSyncIn);
        // The selector's value is the source's position in the list for that kind, so the selector
        // is set to exactly that number.
        const int position = Position(SignalSource::ModuleOutputId(0, c.kind, c.index), c.kind);
        ASSERT_GT(position, 0);
        SetPlain(engine, selector, position);
        // Step refreshes the editor so that the selector shows the new source before it is found
        // and hovered.
        Step();
        auto* s = dynamic_cast<IWMSourcesMenuControl*>(Find(selector));
        ASSERT_NE(s, nullptr);
        // Hovering three pixels inside the selector's top-left corner lands on the selector.
        Gui().OnMouseOver(s->GetRECT().L + 3, s->GetRECT().T + 3, IMouseMod{});
        const std::vector<IRECT> lit = LitFrames();
        // Slot 0's panel is expected at the corner (256, 24), that is, panel position 0.
        if (c.lit)
            EXPECT_EQ(lit, std::vector<IRECT>{c.lit->Offset(256, 24)});
        else
            EXPECT_TRUE(lit.empty());
        Gui().OnMouseOver(1200, 640, IMouseMod{}); // off the selector: the frames go out
        EXPECT_TRUE(LitFrames().empty());
    }
}

TEST_F(OscEnvFilterPanelsTest, TheEnvelopeLedIsLitWhileItsGateIsHigh)
{
    // Voices are set to 0 before the envelope is placed, as in the formant test.
    SetPlain(engine, kParamVoices, 0);
    SetSlot(0, kTypeEnvelope);
    // The first gate output of the trigger group, looked up by its fixed id and connected to gate
    // A below.
    const int single = Position(SignalSource::FixedId(kGroupTriggers, kSignalGate, 0), kSignalGate);
    ASSERT_GT(single, 0);
    SetPlain(engine, EnvelopeFace::kGateA, single);
    IControl* led = editor->Panel(0).DisplayControl(EnvelopeFace::kLed);
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->GetRECT(), IRECT(316, 49, 324, 57));
    // With no note playing, the first refresh leaves the LED hidden.
    Step();
    EXPECT_TRUE(led->IsHidden());

    // Note on (0x90), key 60, velocity 100; Process renders so that the gate goes high, and Step
    // refreshes the LED from it.
    engine.Midi(0, 0x90, 60, 100);
    Process();
    Step();
    EXPECT_FALSE(led->IsHidden());
    Step();
    EXPECT_FALSE(led->IsHidden()); // held
    // Note off (0x80) for the same key drops the gate.
    engine.Midi(0, 0x80, 60, 0);
    Process();
    Step(); // the gate was high at the last refresh
    // Only this second refresh sees the low gate and hides the LED.
    Step();
    EXPECT_TRUE(led->IsHidden());
}

TEST_F(OscEnvFilterPanelsTest, TheFormantModeShowsTheFormantOrTheRatioKnob)
{
    SetPlain(engine, kParamVoices, 0);
    SetSlot(0, kTypeOscFormant);
    // Both knobs share one place on the panel, so exactly one of them is visible at a time.
    IControl* formant = editor->Panel(0).DisplayControl(OscFormantFace::kFormantKnob);
    IControl* ratio = editor->Panel(0).DisplayControl(OscFormantFace::kRatioKnob);
    ASSERT_TRUE(formant && ratio);
    EXPECT_EQ(formant->ParamIdx(), OscFormantFace::kFormant);
    EXPECT_EQ(ratio->ParamIdx(), OscFormantFace::kRatio);
    EXPECT_TRUE(ratio->IsHidden()); // as built, before the first refresh
    // The list ends on "Fixed" again to check that the formant knob comes back after the other
    // modes.
    for (const char* mode : {"Fixed", "Partial", "Ring", "Fixed"}) {
        SCOPED_TRACE(mode);
        const IParameter* p = engine->GetParam(OscFormantFace::kMode);
        int value = -1;
        // Each mode value is found by its display text rather than a hard-coded number; the last
        // match wins, and -1 means the text is absent.
        for (int i = 0; i < p->NDisplayTexts(); ++i)
            if (std::string(p->DisplayTextForValue(i)) == mode)
                value = i;
        ASSERT_GE(value, 0);
        SetPlain(engine, OscFormantFace::kMode, value);
        Step();
        const bool fixed = std::string(mode) == "Fixed";
        // Only "Fixed" shows the formant knob; every other mode shows the ratio knob in its place.
        EXPECT_EQ(formant->IsHidden(), !fixed);
        EXPECT_EQ(ratio->IsHidden(), fixed);
    }
}

// The filter bank's Set menu: slot 0 a voice Filter Bank; analyzers in voice
// slots 1 and 3 (slot 3 shown first) and in master slot 2.
class FilterBankSetTest : public OscEnvFilterPanelsTest {
protected:
    void SetUpSlots(bool withVoiceAnalyzers = true)
    {
        // The third argument is false for the voice slots and true for slot 2, the master
        // analyzer.
        engine->SetModuleType(0, kTypeFilterBank, false, true);
        engine->SetModuleType(2, kTypeAnalyzer, true, true);
        if (withVoiceAnalyzers) {
            engine->SetModuleType(1, kTypeAnalyzer, false, true);
            engine->SetModuleType(3, kTypeAnalyzer, false, true);
            // Moving slot 3 to panel position 0 shows it before slot 1, and so it is listed first
            // in the Set menu.
            engine->MoveSlot(3, 0);
        }
        Step();
    }
    IWMFilterBankSetControl* SetControl() { return dynamic_cast<IWMFilterBankSetControl*>(Find(kSetSpot)); }
    // Opens the menu; its answer is item `item`, delivered by Answer().
    std::vector<std::string> OpenMenu(int item)
    {
        // The queued answer is used when the menu opens; Answer() delivers it afterwards.
        script->menuAnswers.push_back(std::vector<int>{item});
        IWMFilterBankSetControl* set = SetControl();
        EXPECT_NE(set, nullptr);
        Click(set->GetRECT().L + 2, set->GetRECT().T + 2);
        std::vector<std::string> texts;
        // Separators are recorded as "-" so that menus compare as plain lists of strings.
        for (int i = 0; i < LastMenu().NItems(); ++i)
            texts.push_back(LastMenu().GetItem(i)->IsSeparator() ? "-" : LastMenu().GetItem(i)->text);
        return texts;
    }
    // A band's level is an extra parameter of slot 0, while its pitch is an ordinary slot 0
    // parameter.
    double Level(int band) { return engine->GetParamEx(ExtraParamIndex(0, FilterBankFace::kLevelA + band))->Value(); }
    double BankPitch(int band) { return engine->GetParam(FilterBankFace::kPitchA + band)->Value(); }
};

TEST_F(FilterBankSetTest, ChoosingAnAnalyzerCopiesItsPitchesAndConnectsItsOutputs)
{
    SetUpSlots();
    ASSERT_EQ(engine->PanelOrder(0), 3);
    // Pitches no default has, some not on the parameter's step, both ends.
    const int analyzer = 1 * kParamsPerSlot;
    for (int j = 0; j < 10; ++j)
        SetPlain(engine, analyzer + AnalyzerFace::kPitchA + j, j == 0 ? 0.0 : j == 9 ? 1.0 : 0.0731 * j + 0.0004);
    const std::vector<std::string> items = OpenMenu(1); // the second analyzer in panel order: slot 1
    // Only the two voice analyzers are listed, in panel order, followed by a separator and the two
    // switches; the master analyzer in slot 2 is not offered.
    EXPECT_EQ(items, (std::vector<std::string>{engine->Descriptor(3).longName, engine->Descriptor(1).longName, "-",
                                               "All On", "All Off"}));
    EXPECT_FALSE(engine->PanelRebuildPending());
    Answer();
    EXPECT_TRUE(engine->PanelRebuildPending()); // the panels show the new connections
    // The levels are connected to consecutive source positions: band j gets the value first + j,
    // which must resolve to slot 1's control output j.
    const int first = Position(SignalSource::ModuleOutputId(1, kSignalMod, 0), kSignalMod);
    ASSERT_GT(first, 0);
    for (int j = 0; j < 10; ++j) {
        SCOPED_TRACE(j);
        // The pitches are copied exactly, even the values that do not fall on the parameter's
        // step.
        EXPECT_EQ(BankPitch(j), engine->GetParam(analyzer + AnalyzerFace::kPitchA + j)->Value());
        EXPECT_EQ(Level(j), first + j);
        const SignalSource* s = engine->VoiceSources().FindByPosition(static_cast<int>(Level(j)), kSignalMod);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, SignalSource::ModuleOutputId(1, kSignalMod, j)); // output "A" + j
    }
    // The next refresh rebuilds the panels and clears the pending flag.
    Step();
    EXPECT_FALSE(engine->PanelRebuildPending());
}

TEST_F(FilterBankSetTest, WithoutAnAnalyzerOfItsKindTheMenuSwitchesAllLevelsOnOrOff)
{
    SetUpSlots(false); // only the master analyzer
    // With no voice analyzer the menu keeps only the separator and the two switches, so item 1 is
    // "All On" and item 2 is "All Off".
    EXPECT_EQ(OpenMenu(1), (std::vector<std::string>{"-", "All On", "All Off"}));
    Answer();
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(Level(j), 1.0) << j; // the constant "On"
    Step();
    OpenMenu(2);
    Answer();
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(Level(j), 0.0) << j;
    Step();
    // Item 0 is now the separator; choosing it changes no level, so no rebuild is requested.
    OpenMenu(0); // the separator does nothing
    Answer();
    EXPECT_FALSE(engine->PanelRebuildPending());
}

TEST_F(FilterBankSetTest, AChoiceIsDroppedWhenTheSlotsChangedWhileTheMenuWasOpen)
{
    SetUpSlots();
    const double pitch = BankPitch(0);
    // Item 0 is slot 3's analyzer, which is then replaced before the answer arrives, so neither
    // the level nor the pitch may change.
    OpenMenu(0);
    engine->SetModuleType(3, kTypeOscillator, false, true); // the chosen analyzer goes
    Answer();
    EXPECT_EQ(Level(0), 0.0);
    EXPECT_EQ(BankPitch(0), pitch);

    // The generation has moved on as well once the panels are rebuilt.
    Step();
    OpenMenu(0); // slot 1 is the only analyzer now
    // Redrawing and refreshing while the menu is open advance the panel generation, so the answer
    // given under the older generation is dropped.
    engine->RedrawParamControls();
    Step();
    Answer();
    EXPECT_EQ(Level(0), 0.0);

    // Applied directly with the current generation: an analyzer slot that
    // no longer holds one, or one of the other kind, changes nothing.
    IWMFilterBankSetControl* set = SetControl();
    ASSERT_NE(set, nullptr);
    using Choice = IWMFilterBankSetControl::Choice;
    // Slot 3 no longer holds an analyzer, slot 2 is the master analyzer of the other kind, and the
    // generation one below the current one is stale; each of these is refused.
    EXPECT_FALSE(set->Apply({Choice::kAnalyzer, 3}, editor->PanelGeneration()));
    EXPECT_FALSE(set->Apply({Choice::kAnalyzer, 2}, editor->PanelGeneration()));
    EXPECT_FALSE(set->Apply({Choice::kAllOn, -1}, editor->PanelGeneration() - 1));
    EXPECT_EQ(Level(0), 0.0);
    // A voice analyzer under the current generation is accepted and connects the levels.
    EXPECT_TRUE(set->Apply({Choice::kAnalyzer, 1}, editor->PanelGeneration()));
    EXPECT_GT(Level(0), 0.0);
}

TEST_F(FilterBankSetTest, NoHolderOfThePluginLockSeesTheLevelsHalfSwitched)
{
    SetUpSlots(false);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, mixed{0};
    // The reader waits for the lock as the process call does: it is served
    // before the editor's thread takes the lock again.
    std::thread reader([&] {
        // Waits up to one second for the engine's mutex and retries if the lock is not obtained,
        // so a read happens only while the lock is held.
        while (!stop.load()) {
            IAudioLock lock(engine->Mutex(), std::chrono::seconds(1));
            if (!lock.Held())
                continue;
            int on = 0;
            for (int j = 0; j < 10; ++j)
                on += Level(j) == 1.0;
            // A read is "mixed" when some but not all of the ten levels are on, which would show
            // that a switch was seen halfway through.
            mixed += on != 0 && on != 10;
            ++reads;
        }
    });
    using Choice = IWMFilterBankSetControl::Choice;
    // Runs at least 200 switches and keeps going until the reader has made 200 reads. Even
    // iterations apply "All On" and odd ones "All Off".
    for (int i = 0; i < 200 || reads.load() < 200; ++i) {
        auto* set = SetControl();
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->Apply({i % 2 ? Choice::kAllOff : Choice::kAllOn, -1}, editor->PanelGeneration()));
        Step();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0) << reads.load();
}

TEST_F(FilterBankSetTest, TheBankSoundsThroughTheAnalyzersOutputsAndAllOffSilencesIt)
{
    // Slot 0 an Oscillator feeding an Analyzer (slot 1) and the Filter Bank
    // (slot 2), whose left output is the voices' sum.
    tv::test::PrepareVoicePatch(engine);
    engine->SetModuleType(1, kTypeAnalyzer, false, true);
    engine->SetModuleType(2, kTypeFilterBank, false, true);
    // The value that FindAudioSource returns for slot 0, output 0; the analyzer's input and both
    // of the bank's inputs are set to it.
    const int osc = engine->VoiceSources().FindAudioSource(0, 0);
    SetPlain(engine, kParamsPerSlot + AnalyzerFace::kInput, osc);
    SetPlain(engine, 2 * kParamsPerSlot + FilterBankFace::kInputLeft, osc);
    SetPlain(engine, 2 * kParamsPerSlot + FilterBankFace::kInputRight, osc);
    // The voices' left sum is taken from slot 2's first audio output, so channel 0 of the output
    // carries the bank.
    SetPlain(engine, kParamVoicesSumLeft, engine->VoiceSources().FindAudioSource(2, 0));
    Step();
    auto set = [&] {
        auto* c = dynamic_cast<IWMFilterBankSetControl*>(Find(kSetSpot));
        EXPECT_NE(c, nullptr);
        return c;
    };
    using Choice = IWMFilterBankSetControl::Choice;
    // Renders 4410 frames and returns the RMS of output channel 0.
    auto rms = [&] {
        engine.Process(4410);
        double sum = 0.0;
        for (double v : engine.Out(0))
            sum += v * v;
        return std::sqrt(sum / static_cast<double>(engine.Out(0).size()));
    };
    engine.Midi(0, 0x90, 57, 100);
    // The first block is discarded so that each measurement follows a block that has settled.
    rms();
    // A new filter bank has every level off, so the output stays below 1e-6.
    EXPECT_LT(rms(), 1e-6); // every level input "off"

    // Connecting the analyzer's outputs to the levels lets the bank follow what the analyzer
    // measures.
    ASSERT_TRUE(set()->Apply({Choice::kAnalyzer, 1}, editor->PanelGeneration()));
    Step();
    rms();
    const double following = rms();
    EXPECT_GT(following, 1e-3);
    // The analyzer hears nothing: the bank follows it down.
    SetPlain(engine, kParamsPerSlot + AnalyzerFace::kInput, 0);
    for (int i = 0; i < 5; ++i)
        rms();
    EXPECT_LT(rms(), following * 0.01);

    ASSERT_TRUE(set()->Apply({Choice::kAllOn, -1}, editor->PanelGeneration()));
    Step();
    rms();
    EXPECT_GT(rms(), 1e-3);
    ASSERT_TRUE(set()->Apply({Choice::kAllOff, -1}, editor->PanelGeneration()));
    Step();
    // Two blocks are discarded before the silence check to allow for the levels falling off.
    rms();
    rms();
    EXPECT_LT(rms(), 1e-6);
}

} // namespace
