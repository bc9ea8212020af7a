// The panels of the LFOs, Sample + Hold, Mod.Delay/M2G, the sequencers and
// the effects: what each builds (controls, display controls, frames) and
// where, at an upper and a lower position; what a hovered output lights; and
// the behaviour of their own controls: tempo menus, step knobs, the Beat
// Seq.'s step columns, the Seq. Clock's LEDs, the BBD's time text and freeze
// button, the mode switches.
#include <array>
#include <string>
#include <vector>

#include "PluginEditorFixture.h"
#include "core/Constants.h"
#include "core/SignalSource.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMBeatStepControl.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMSwitchControl.h"
#include "framework/graphics/IBitmapControl.h"
#include "modules/faces/BbdDelayFace.h"
#include "modules/faces/BeatSeqFace.h"
#include "modules/faces/LFOFace.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/PhaserFace.h"
#include "modules/faces/ReverbFace.h"
#include "modules/faces/SeqClockFace.h"
#include "modules/faces/SequencerFace.h"

namespace {

using tv::test::PluginEditorTest;

// The editor's fixed controls fill the GUI's control list first, so a slot's panel controls begin
// at index 45.
constexpr int kFixed = 45;

// What a panel's display control must be: an LED bitmap bound to no parameter, a knob with text,
// or a switch.
enum class Shown { kLed, kKnob, kSwitch };

// A rectangle the panel must have, relative to its top-left corner: of a
// display control, of the n-th registered frame, or of the control of a
// block parameter.
struct Place {
    // Selects the lookup: a display by its index in the panel's display list, a frame by
    // registration order, or the panel control whose ParamIdx equals index.
    enum What { kDisplay, kFrame, kParam } what;
    int index;
    // Relative to the panel's top-left corner; the test adds the panel's position.
    IRECT rect;
};

// One module type's expected panel: its background bitmap, control count, display kinds, frame
// counts per kind and sample rectangles.
struct PanelCase {
    int type;
    int background;
    // Compared with the size of PanelControls(), whose first element is the background.
    int controls; // background included
    std::vector<Shown> displays;
    // Counted at index FrameKind - 1, so the order follows the kinds' numbering from kSignalAudio
    // to kSignalSync.
    std::array<int, 4> frames; // per kind: audio, control, gate, sync
    std::vector<Place> places;
};

std::vector<Shown> Leds(int n)
{
    return std::vector<Shown>(static_cast<std::size_t>(n), Shown::kLed);
}

// Built once as a function-local static and read for both positions of the layout test.
const std::vector<PanelCase>& Cases()
{
    using enum Place::What;
    using namespace editor;
    // E.g. the LFO: 16 controls with its background, one LED, two control frames and a gate frame;
    // frame 2 covers the whole 128 by 300 panel inside a one-pixel border.
    static const std::vector<PanelCase> cases = {
        {kTypeLFO,
         kBitmapModuleLfo,
         16,
         Leds(1),
         {0, 2, 1, 0},
         {{kDisplay, 0, {60, 148, 68, 156}}, {kParam, 10, {15, 278, 49, 296}}, {kFrame, 2, {1, 1, 127, 299}}}},
        {kTypeLFO2,
         kBitmapModuleLfo2,
         23,
         Leds(2),
         {0, 4, 2, 0},
         {{kDisplay, 1, {108, 60, 116, 68}}, {kFrame, 3, {65, 1, 127, 299}}, {kFrame, 4, {1, 1, 63, 299}}}},
        {kTypeSHNoise,
         kBitmapModuleSHNoise,
         15,
         Leds(2),
         {2, 2, 0, 0},
         {{kDisplay, 0, {28, 142, 36, 150}}, {kFrame, 1, {65, 1, 127, 90}}, {kFrame, 2, {1, 90, 63, 299}}}},
        {kTypeModDelay,
         kBitmapModuleModDly,
         21,
         Leds(2),
         {0, 2, 2, 0},
         {{kDisplay, 1, {112, 225, 120, 233}}, {kFrame, 1, {1, 148, 127, 214}}, {kFrame, 3, {65, 216, 127, 299}}}},
        {kTypeSequencer,
         kBitmapModuleSeq,
         35,
         Leds(8),
         {0, 1, 12, 0},
         {{kDisplay, 4, {112, 75, 120, 83}}, {kFrame, 5, {1, 72, 63, 128}}, {kFrame, 12, {63, 240, 127, 299}}}},
        {kTypeSeqSwitch,
         kBitmapModuleSeqSw,
         40,
         Leds(9),
         {0, 1, 14, 0},
         {{kDisplay, 8, {50, 16, 58, 24}}, {kDisplay, 3, {16, 268, 24, 276}}, {kFrame, 2, {1, 104, 56, 144}}}},
        {kTypeAudioSwitch,
         kBitmapModuleSeqSw,
         40,
         Leds(9),
         {1, 0, 14, 0},
         {{kDisplay, 7, {80, 268, 88, 276}}, {kFrame, 12, {63, 183, 127, 222}}, {kParam, 5, {79, 86, 113, 104}}}},
        {kTypeBeatSeq,
         kBitmapModuleBeat,
         99,
         Leds(16),
         {0, 0, 9, 0},
         {{kDisplay, 15, {8, 282, 16, 290}}, {kFrame, 1, {72, 8, 120, 40}}, {kParam, 8, {94, 83, 120, 293}}}},
        {kTypeSeqClock,
         kBitmapModuleSeqClk,
         29,
         Leds(6),
         {0, 0, 6, 0},
         {{kDisplay, 1, {102, 16, 110, 24}}, {kFrame, 3, {1, 169, 127, 215}}, {kParam, 1, {92, 32, 102, 52}}}},
        {kTypeDelayLine,
         kBitmapModuleDelayLine,
         13,
         {},
         {2, 0, 0, 0},
         {{kFrame, 0, {1, 1, 127, 149}}, {kFrame, 1, {1, 150, 127, 299}}, {kParam, 7, {76, 172, 116, 220}}}},
        {kTypeBbdDelay,
         kBitmapModuleDelay,
         15,
         {Shown::kKnob, Shown::kSwitch},
         {1, 0, 0, 0},
         {{kDisplay, 0, {12, 104, 52, 152}}, {kDisplay, 1, {73, 115, 119, 133}}, {kParam, 5, {68, 94, 126, 106}}}},
        {kTypeStereoBbdDelay,
         kBitmapModuleStDelay,
         15,
         {Shown::kKnob, Shown::kSwitch},
         {1, 0, 0, 0},
         {{kDisplay, 1, {73, 115, 119, 133}}, {kFrame, 0, {1, 1, 127, 299}}}},
        {kTypeReverb,
         kBitmapModuleReverb,
         14,
         {},
         {2, 0, 0, 0},
         {{kParam, 10, {60, 32, 70, 52}}, {kFrame, 1, {1, 1, 127, 299}}}},
        {kTypePhaser,
         kBitmapModulePhaser,
         16,
         {},
         {2, 0, 0, 0},
         {{kParam, 12, {60, 32, 70, 52}}, {kParam, 5, {48, 126, 80, 166}}}},
    };
    return cases;
}

// Returns -1 for controls without a bitmap, so they never pass the LED check.
int BitmapOf(const IControl* c)
{
    auto* b = dynamic_cast<const IBitmapControl*>(c);
    return b ? b->GetBitmap().id : -1;
}

bool IsShown(IControl* c, Shown s)
{
    switch (s) {
    case Shown::kLed:
        // A parameter index below zero separates a display LED from a bitmap control that serves a
        // parameter.
        return BitmapOf(c) == editor::kBitmapLed && c->ParamIdx() < 0;
    case Shown::kKnob:
        return dynamic_cast<IWMKnobMultiControlText*>(c) != nullptr;
    case Shown::kSwitch:
        return dynamic_cast<IWMSwitchControl*>(c) != nullptr;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

IColor ColourOf(IWMHilitControl* f)
{
    return f->Color();
}

class ModulatorSequencerEffectPanelsTest : public PluginEditorTest {
protected:
    // The slot's panel controls: after the fixed controls, before the info area.
    std::vector<IControl*> PanelControls()
    {
        std::vector<IControl*> out;
        // The last GUI control is the info area, hence the NControls() - 1 bound; with no panel
        // controls the result is empty.
        for (int k = kFixed; k < Gui().NControls() - 1; ++k)
            out.push_back(Gui().GetControl(k));
        return out;
    }
    IControl* ControlOf(int param)
    {
        // First match in GUI order, or null; callers assert against null.
        for (IControl* c : PanelControls())
            if (c->ParamIdx() == param)
                return c;
        return nullptr;
    }
    // The one frame of slot 0 that shows, or null.
    IWMHilitControl* ShownFrame()
    {
        IWMHilitControl* shown = nullptr;
        // Checks that at most one frame shows: a second visible one fails the test and replaces
        // the first as the result.
        for (int i = 0; i < editor->Panel(0).FrameCount(); ++i)
            if (!editor->Panel(0).Frame(i)->IsHidden()) {
                EXPECT_EQ(shown, nullptr) << "two frames shown";
                shown = editor->Panel(0).Frame(i);
            }
        return shown;
    }
    // A host's automation of a parameter, as the host's setParameter call.
    void HostSets(int param, float normalized)
    {
        // Goes through the effect's setParameter entry point as a host does, so the editor sees
        // automation along that path.
        vst::Effect* e = engine->GetEffect();
        e->setParameter(e, param, normalized);
    }
    void HostSetsPlain(int param, double plain)
    {
        // Converts with the parameter's own plain-to-normalised mapping, then narrows to float
        // because setParameter takes a float.
        HostSets(param, static_cast<float>(engine->GetParamEx(param)->ParamNormalized(plain)));
    }
};

TEST_F(ModulatorSequencerEffectPanelsTest, EachPanelAtAnUpperAndALowerPosition)
{
    struct Position {
        int index, x, y;
    };
    // Position 0 puts the panel at (256, 24), position 8 at (0, 350).
    for (const Position pos : {Position{0, 256, 24}, Position{8, 0, 350}}) {
        for (const PanelCase& c : Cases()) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " at position " + std::to_string(pos.index));
            // Each case replaces slot 0's module in place; the slot stays at its position between
            // cases.
            engine->SetModuleType(0, c.type, false, true);
            // Moves only when needed: after the first case of a position slot 0 is already there.
            if (engine->PanelOrder(pos.index) != 0)
                engine->MoveSlot(0, pos.index);
            // Step runs the idle step that rebuilds the panel after the type change.
            Step();
            ASSERT_EQ(engine->PanelOrder(pos.index), 0);
            const std::vector<IControl*> controls = PanelControls();
            ASSERT_EQ(static_cast<int>(controls.size()), c.controls);
            EXPECT_EQ(BitmapOf(controls[0]), c.background);
            // The background covers 128 by 300 pixels from the panel's position.
            EXPECT_EQ(controls[0]->GetRECT(), IRECT(pos.x, pos.y, pos.x + 128, pos.y + 300));

            SlotPanel& panel = editor->Panel(0);
            EXPECT_EQ(panel.Type(), c.type);
            ASSERT_EQ(panel.Count(), static_cast<int>(c.displays.size()));
            for (int i = 0; i < panel.Count(); ++i) {
                IControl* d = panel.DisplayControl(i);
                EXPECT_TRUE(IsShown(d, c.displays[static_cast<std::size_t>(i)])) << "display " << i;
                if (c.displays[static_cast<std::size_t>(i)] == Shown::kLed) {
                    // LEDs start hidden and show only after a display refresh.
                    EXPECT_TRUE(d->IsHidden()) << "LED " << i << " shows before the first display refresh";
                }
            }
            std::array<int, 4> frames{};
            for (int i = 0; i < panel.FrameCount(); ++i) {
                // Both bounds are asserted before the kind is used as an array index, so an
                // unknown kind cannot write outside frames.
                ASSERT_GE(panel.FrameKind(i), kSignalAudio);
                ASSERT_LE(panel.FrameKind(i), kSignalSync);
                ++frames[static_cast<std::size_t>(panel.FrameKind(i) - 1)];
                // Every frame stays hidden until an output is hovered.
                EXPECT_TRUE(panel.Frame(i)->IsHidden());
            }
            EXPECT_EQ(frames, c.frames);

            for (const Place& p : c.places) {
                const IControl* control = p.what == Place::kDisplay ? panel.DisplayControl(p.index)
                                          : p.what == Place::kFrame ? panel.Frame(p.index)
                                                                    : ControlOf(p.index);
                ASSERT_NE(control, nullptr) << p.what << " " << p.index;
                // E.g. the LFO's parameter 10 at {15, 278, 49, 296} is expected at (271, 302) for
                // position 0 and at (15, 628) for position 8.
                EXPECT_EQ(control->GetRECT(), p.rect.Offset(pos.x, pos.y)) << p.what << " " << p.index;
            }
        }
        // Empties slot 0 and moves it back to position 0, so the next position starts as the first
        // did.
        engine->SetModuleType(0, kTypeEmpty, false, true);
        engine->MoveSlot(0, 0);
        Step();
    }
}

TEST_F(ModulatorSequencerEffectPanelsTest, AHoveredOutputLightsItsFrameInItsKindsColour)
{
    // Each kind's colour has alpha 64; the test compares all four channels.
    const IColor control{64, 255, 255, 0}, gate{64, 255, 128, 0}, audio{64, 64, 160, 255};
    struct Hover {
        int type, kind, output;
        bool shows;
        IRECT rect; // relative to the panel
        IColor colour;
    };
    // A false entry is an output no frame covers, e.g. the Audio Switch, whose case has no control
    // frames, or the stereo BBD's right output, its one audio frame taken by the other.
    const Hover hovers[] = {
        {kTypeLFO2, kSignalMod, 3, true, {65, 1, 127, 299}, control},       // "B (positive)"
        {kTypeLFO2, kSignalGate, 0, true, {1, 1, 63, 299}, gate},           // gate A
        {kTypeSeqSwitch, kSignalGate, 11, true, {63, 183, 127, 222}, gate}, // "Step 6"
        {kTypeSeqSwitch, kSignalMod, 0, true, {1, 1, 127, 299}, control},
        {kTypeAudioSwitch, kSignalAudio, 0, true, {1, 1, 127, 299}, audio},
        {kTypeAudioSwitch, kSignalMod, 0, false, {}, {}},
        {kTypeSeqClock, kSignalGate, 3, true, {1, 169, 127, 215}, gate}, // "Join"
        {kTypeStereoBbdDelay, kSignalAudio, 1, false, {}, {}},           // the right output
        {kTypeDelayLine, kSignalAudio, 1, true, {1, 150, 127, 299}, audio},
        {kTypePhaser, kSignalMod, PhaserFace::kLfoOut, false, {}, {}},
        {kTypeSHNoise, kSignalAudio, 1, true, {65, 1, 127, 90}, audio}, // "Pink Noise"
        {kTypeModDelay, kSignalGate, 0, true, {1, 216, 63, 299}, gate}, // "M2G A"
    };
    for (const Hover& h : hovers) {
        SCOPED_TRACE("type " + std::to_string(h.type) + " kind " + std::to_string(h.kind) + " output " +
                     std::to_string(h.output));
        SetSlot(0, h.type);
        // Slot 0 sits at position 0, so expected rectangles are offset by (256, 24) below.
        editor->Panel(0).HiliteOutput(h.kind, h.output);
        IWMHilitControl* shown = ShownFrame();
        if (!h.shows) {
            EXPECT_EQ(shown, nullptr);
            continue;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetRECT(), h.rect.Offset(256, 24));
        const IColor c = ColourOf(shown);
        // Compared as vectors so a failure prints every channel at once.
        EXPECT_EQ(std::vector<int>({c.A, c.R, c.G, c.B}),
                  std::vector<int>({h.colour.A, h.colour.R, h.colour.G, h.colour.B}));
        // Hides this case's frame so the next ShownFrame sees only the next case's.
        editor->HideHiliteFrames();
    }
}

TEST_F(ModulatorSequencerEffectPanelsTest, TempoMenuIsDarkAtOffAndLitAboveIt)
{
    SetSlot(0, kTypeLFO);
    const IBitmap& b = editor::TableBitmap(editor::kBitmapButton);
    // The menu on button.png at (16, 280) of the panel at (256, 24).
    const int x = 256 + 15 + 17, y = 24 + 278 + 1;
    // The menu's rectangle is 18 high; x is column 17 and y row 1 of button.png. The dark pixel
    // sits at row 1 and the lit one at row 19, one 18-pixel frame lower in the same column.
    const std::uint32_t dark = b.pixels->argb[1u * b.W + 17], lit = b.pixels->argb[(18u + 1u) * b.W + 17];
    ASSERT_NE(dark, lit);
    // Plain 0 is tempo sync off.
    HostSetsPlain(LFOFace::kTempoSync, 0);
    Gui().DrawAll();
    EXPECT_EQ(Gui().PixelAt(x, y), dark);
    // Plain 4 is a tempo above off.
    HostSetsPlain(LFOFace::kTempoSync, 4);
    Gui().DrawAll();
    EXPECT_EQ(Gui().PixelAt(x, y), lit);
}

TEST_F(ModulatorSequencerEffectPanelsTest, StepKnobsWheelByTheParametersOwnStep)
{
    SetSlot(0, kTypeSequencer);
    // Step knobs start at kValue1; + 5 is the sixth.
    auto* knob = dynamic_cast<IWMKnobMultiControlText*>(ControlOf(SequencerFace::kValue1 + 5));
    ASSERT_NE(knob, nullptr);
    IParameter* p = engine->GetParam(SequencerFace::kValue1 + 5);
    // The plain step 1/12000 on the normalised value: one Shift notch is
    // 1/12000 of the 0..1 range, two plain steps of the -1..1 range.
    EXPECT_DOUBLE_EQ(knob->WheelStep(), 1.0 / 12000.0);
    const double before = p->GetNormalized();
    const IRECT r = knob->KnobRECT();
    // One notch up with the third modifier flag set, the Shift notch of the note above.
    Gui().OnMouseWheel(r.L + 4, r.T + 4, IMouseMod{false, false, true, false, false}, 1);
    EXPECT_NEAR(p->GetNormalized() - before, 1.0 / 12000.0, 1e-12);
    // The plain range is 2 wide, so 1 / 12000 normalised moves plain 0 to 2 / 12000.
    EXPECT_NEAR(p->Value(), 2.0 / 12000.0, 1e-12);
    // The other knobs keep the default wheel step.
    SetSlot(0, kTypeLFO);
    auto* rate = dynamic_cast<IWMKnobMultiControlText*>(ControlOf(LFOFace::kRate));
    ASSERT_NE(rate, nullptr);
    // The LFO's rate knob keeps kDefaultWheelStep.
    EXPECT_DOUBLE_EQ(rate->WheelStep(), IWMKnobMultiControlText::kDefaultWheelStep);
}

class BeatSeqPanelTest : public ModulatorSequencerEffectPanelsTest {
protected:
    // Every Beat Seq. test starts with a Beat Seq. in slot 0, its panel at (256, 24).
    void SetUp() override { SetSlot(0, kTypeBeatSeq); }
    // Line A's column at (19, 83) of the panel at (256, 24).
    static constexpr int kColumnX = 256 + 19 + 10, kColumnTop = 24 + 83;
    IWMBeatStepControl* Column(int line)
    {
        for (IControl* c : PanelControls())
            if (auto* col = dynamic_cast<IWMBeatStepControl*>(c);
                col && col->ParamIdx() == static_cast<int>(BeatSeqFace::kPatternA) + line)
                return col;
        return nullptr;
    }
    double Pattern()
    {
        IMutexLock lock(engine->Mutex()); // a host's change is taken by the lock's next holder
        return engine->GetParam(BeatSeqFace::kPatternA)->Value();
    }
    // Step n sits at (n - 1) × 13 below the top; + 5 lands inside its button. E.g. step 2 is
    // clicked at y = 107 + 18.
    void ClickStep(int step) { Click(kColumnX, kColumnTop + 13 * (step - 1) + 5); }
    // The steps whose buttons show lit, as drawn after a paint.
    std::vector<int> LitSteps()
    {
        Gui().Draw();
        std::vector<int> lit;
        // Reads only line A's column, after the paint that refreshes the buttons.
        for (int i = 0; i < IWMBeatStepControl::kSteps; ++i)
            if (Column(0)->Button(i)->GetValue() > 0.5)
                lit.push_back(i + 1);
        return lit;
    }
};

TEST_F(BeatSeqPanelTest, AClickTogglesTheStepUnderIt)
{
    Click(kColumnX, kColumnTop + 40); // 40 / 13 = 3: step 4
    // Step n is bit n - 1: 8 is bit 3, step 4.
    EXPECT_DOUBLE_EQ(Pattern(), 8.0);
    EXPECT_EQ(LitSteps(), std::vector<int>{4});
    // 208 = 16 × 13, just past step 16's slot.
    Click(kColumnX, kColumnTop + 208); // the column's last two pixels: no step
    EXPECT_DOUBLE_EQ(Pattern(), 8.0);

    HostSetsPlain(BeatSeqFace::kPatternA, 5); // steps 1 and 3
    ClickStep(1);
    // 5 with step 1 (bit 0) toggled: 4, step 3 alone.
    EXPECT_DOUBLE_EQ(Pattern(), 4.0);
    ClickStep(2);
    // 4 with step 2 (bit 1) toggled: 6.
    EXPECT_DOUBLE_EQ(Pattern(), 6.0);
    EXPECT_EQ(LitSteps(), (std::vector<int>{2, 3}));

    // Bit 16 alone: nothing lit, and setting step 1 would leave the range.
    HostSetsPlain(BeatSeqFace::kPatternA, 65536);
    EXPECT_TRUE(LitSteps().empty());
    ClickStep(1);
    // The click leaves 65536 as it was instead of making 65537.
    EXPECT_DOUBLE_EQ(Pattern(), 65536.0);
}

TEST_F(BeatSeqPanelTest, AClickAfterAutomationToggles_FromThePatternNotFromTheButton)
{
    EXPECT_TRUE(LitSteps().empty());
    // The host sets step 1; no paint before the click.
    HostSets(BeatSeqFace::kPatternA, 1.0f / 65536.0f);
    ASSERT_DOUBLE_EQ(Pattern(), 1.0);
    ClickStep(1);
    // The toggle starts from the pattern's 1, so step 1 goes off; the unrefreshed button still
    // shows unlit.
    EXPECT_DOUBLE_EQ(Pattern(), 0.0);
    // Automation shows in the very next paint.
    HostSets(BeatSeqFace::kPatternA, 9.0f / 65536.0f);
    EXPECT_EQ(LitSteps(), (std::vector<int>{1, 4}));
}

TEST_F(BeatSeqPanelTest, BarButtonsMarkEveryFourthStepAndOnlyTheColumnTakesClicks)
{
    for (int line = 0; line < 4; ++line) {
        IWMBeatStepControl* column = Column(line);
        ASSERT_NE(column, nullptr);
        for (int i = 0; i < IWMBeatStepControl::kSteps; ++i) {
            IWMSwitchControl* button = column->Button(i);
            // i % 4 == 0 marks steps 1, 5, 9 and 13 with the second light bitmap.
            EXPECT_EQ(BitmapOf(button), i % 4 == 0 ? editor::kBitmapButtonLight2 : editor::kBitmapButtonLight) << i;
            // Buttons sit 13 pixels apart in every line's column.
            EXPECT_EQ(button->GetRECT().T, kColumnTop + 13 * i);
        }
    }
    // Below the column the last button still shows; a click there changes nothing.
    Click(kColumnX, kColumnTop + 211);
    // 211 lies below step 16's slot, which ends at 208.
    EXPECT_DOUBLE_EQ(Pattern(), 0.0);
    EXPECT_TRUE(LitSteps().empty());
    // Where columns overlap the later one (line B) takes the click.
    Click(256 + 44, kColumnTop + 1);
    EXPECT_DOUBLE_EQ(Pattern(), 0.0);
    // x = 300 is where line A's and line B's columns overlap; line B (kPatternA + 1) gets step 1,
    // line A stays 0.
    EXPECT_DOUBLE_EQ(engine->GetParam(BeatSeqFace::kPatternA + 1)->Value(), 1.0);
}

TEST_F(ModulatorSequencerEffectPanelsTest, SeqClockRunGateLightsTheRunLedWithoutMovingTheSwitch)
{
    SetSlot(0, kTypeSeqClock, true);
    // The master source list's position of the first trigger gate, used as the run gate's plain
    // value.
    const int single = editor->Engine().MasterSources().PositionOfId(
        SignalSource::FixedId(kGroupTriggers, kSignalGate, 0), kSignalGate);
    // The run gate needs a position past 0.
    ASSERT_GT(single, 0);
    // The run switch stays off; only the gate can start the clock.
    SetPlain(engine, SeqClockFace::kRun, 0);
    SetPlain(engine, SeqClockFace::kRunGate, single);
    Process();
    Step();
    IControl* runLed = editor->Panel(0).DisplayControl(SeqClockFace::kLedRun);
    EXPECT_TRUE(runLed->IsHidden());
    // A note-on (status 0x90, key 60, velocity 100) raises the trigger gate.
    engine.Midi(0, 0x90, 60, 100);
    // Four process calls let the gate reach the clock before the next idle step reads its LEDs.
    for (int i = 0; i < 4; ++i)
        Process();
    Step();
    EXPECT_FALSE(runLed->IsHidden());
    Gui().Draw();
    auto* run = dynamic_cast<IWMSwitchControl*>(ControlOf(SeqClockFace::kRun));
    ASSERT_NE(run, nullptr);
    // The LED shows the gate's run while the switch and its parameter keep 0.
    EXPECT_DOUBLE_EQ(run->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(engine->GetParam(SeqClockFace::kRun)->Value(), 0.0);
}

TEST_F(ModulatorSequencerEffectPanelsTest, BbdKnobShowsTheDelayInMillisecondsAndTheFreezeButtonServesTheModule)
{
    for (int type : {kTypeBbdDelay, kTypeStereoBbdDelay}) {
        SCOPED_TRACE(type);
        SetSlot(0, type, true);
        SetPlain(engine, BbdDelayFace::kRange, 3); // "63 - 500"
        SetPlain(engine, BbdDelayFace::kTime, 1.0);
        Step();
        // The knob is a panel display control, not a parameter control, and shows its own text.
        auto* knob = dynamic_cast<IWMKnobMultiControlText*>(editor->Panel(0).DisplayControl(BbdDelayFace::kTimeKnob));
        ASSERT_NE(knob, nullptr);
        // Time 1.0 is the top of the range, 500 ms.
        EXPECT_STREQ(knob->OverrideText(), "500");
        SetPlain(engine, BbdDelayFace::kRange, 2); // "16 - 125"
        Step();
        EXPECT_STREQ(knob->OverrideText(), "125");

        auto* freeze = dynamic_cast<IWMSwitchControl*>(editor->Panel(0).DisplayControl(BbdDelayFace::kFreezeButton));
        ASSERT_NE(freeze, nullptr);
        // -1: the button serves no parameter; the panel sets its value from the module.
        EXPECT_EQ(freeze->ParamIdx(), -1);
        EXPECT_DOUBLE_EQ(freeze->GetValue(), 0.0);
        const IRECT r = freeze->GetRECT();
        Click(r.L + 5, r.T + 5);
        Step(); // the module takes the click: frozen
        // Whatever the button shows, the next idle step shows the module's state.
        freeze->SetValueFromPlug(0.0);
        Step();
        Gui().Draw();
        EXPECT_DOUBLE_EQ(freeze->GetValue(), 1.0);
        Click(r.L + 5, r.T + 5);
        Step(); // thawed
        // Forces the button on to check the thawed state wins at the next Step.
        freeze->SetValueFromPlug(1.0);
        Step();
        Gui().Draw();
        EXPECT_DOUBLE_EQ(freeze->GetValue(), 0.0);
    }
}

TEST_F(ModulatorSequencerEffectPanelsTest, ModeSwitchesStartAtTheirParameters)
{
    struct ModeCase {
        int type, mode;
    };
    for (const ModeCase m : {ModeCase{kTypeReverb, ReverbFace::kMode}, ModeCase{kTypePhaser, PhaserFace::kMode}}) {
        for (double value : {0.0, 1.0}) {
            SCOPED_TRACE(std::to_string(m.type) + " at " + std::to_string(value));
            // Type, then mode value, then one Step, so the switch is built with the parameter
            // already set.
            engine->SetModuleType(0, m.type, false, true);
            SetPlain(engine, m.mode, value);
            Step();
            auto* sw = dynamic_cast<IWMSwitchControl*>(ControlOf(m.mode));
            ASSERT_NE(sw, nullptr);
            EXPECT_DOUBLE_EQ(sw->GetValue(), value);
            // The starting value came from the parameter, not from a click.
            EXPECT_FALSE(sw->Clicked());
        }
    }
}

} // namespace
