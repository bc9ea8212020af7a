// The panels of the amplifiers, processors, tools, gate tools and keyed
// modules, built by the editor of a real plug-in object: what each panel
// makes at an upper and a lower position, which frame each output lights,
// the controls that take a stored value, and the Oscilloscope's display.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "PluginEditorFixture.h"
#include "core/EngineView.h"
#include "core/SignalSource.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKeyControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMPopUpMenuControl.h"
#include "editor/controls/IWMScopeControl.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "editor/controls/IWMSwitchControl.h"
#include "modules/faces/AmplifierFace.h"
#include "modules/faces/KeyBaseFace.h"
#include "modules/faces/MixerFace.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/SampleDelayFace.h"

namespace {

using tv::test::PluginEditorTest;

// Cases pairs kControlFrame with the Voltage Proc. and the LAG Adder. Every other panel gets
// kAudioFrame, including the Keyed Mod, whose outputs are also of kind kSignalMod.
constexpr IColor kAudioFrame{64, 64, 160, 255};
constexpr IColor kControlFrame{64, 255, 255, 0};

// Packs R, G and B as 0xRRGGBB with a zero top byte, to match a pixel masked with 0xFFFFFF. For
// example, R 1, G 2, B 3 gives 0x010203.
std::uint32_t Rgb(const IColor& c)
{
    return static_cast<std::uint32_t>((c.R << 16) | (c.G << 8) | c.B);
}

// A rectangle the Part gives, relative to the panel's corner: a frame by its
// registration index, or the control of a block (or extra) parameter.
struct Probe {
    // kFrame indexes the panel's registered frames and kParam is a block parameter index. kExtra
    // is turned into the slot's extra parameter index through ExtraParamIndex before lookup.
    enum What { kFrame, kParam, kExtra } what;
    int index;
    IRECT rect;
};

struct PanelCase {
    int type;
    int controls; // background, controls and frames
    // Only the scope tool has one display, and it must be an IWMScopeControl.
    int displays;
    // Compared as a whole map, so a kind left out here must have no frame at all.
    std::map<int, int> framesPerKind;
    IColor frameColour;
    std::vector<Probe> probes;
};

std::string Describe(const IRECT& r)
{
    return "(" + std::to_string(r.L) + ", " + std::to_string(r.T) + ", " + std::to_string(r.R) + ", " +
           std::to_string(r.B) + ")";
}

class ToolPanelsTest : public PluginEditorTest {
protected:
    // Voices are set to 0 and slot 0 is emptied before counting. The control just before mBase is
    // then taken as the panel's background, and later panel controls follow it.
    ToolPanelsTest()
    {
        SetPlain(engine, kParamVoices, 0);
        SetSlot(0, kTypeEmpty);
        mBase = Gui().NControls();
    }

    // The panel's controls: its background and what follows it.
    int First() const { return mBase - 1; }
    int Shown() { return Gui().NControls() - mBase; }
    // Counts from the background: At(0) is the background itself.
    IControl* At(int k) { return Gui().GetControl(First() + k); }
    IRECT Origin() { return Gui().GetControl(First())->GetRECT(); }

    // A control bound to a parameter index, frames left out; knobs by their picture.
    IControl* ControlOf(int param)
    {
        // Frames share their output's parameter index, so they are skipped; the first other
        // control with that index wins.
        for (int k = 0; k < Shown(); ++k)
            if (IControl* c = At(k); c->ParamIdx() == param && !dynamic_cast<IWMHilitControl*>(c))
                return c;
        return nullptr;
    }
    // A knob is compared by its picture rectangle, which can differ from the control's whole
    // rectangle.
    static IRECT Footprint(IControl* c)
    {
        const auto* knob = dynamic_cast<IWMKnobMultiControlText*>(c);
        return knob ? knob->KnobRECT() : c->GetRECT();
    }
    template <class T>
    int CountOf()
    {
        int n = 0;
        for (int k = 0; k < Shown(); ++k)
            n += dynamic_cast<T*>(At(k)) != nullptr;
        return n;
    }
    // The frames shown now, as rectangles relative to the panel.
    std::vector<IRECT> ShownFrames()
    {
        std::vector<IRECT> out;
        const IRECT o = Origin();
        // Reads panel 0's registered frames rather than the GUI's controls, shifted by the panel's
        // corner. An empty result means no frame is lit.
        for (int i = 0; i < editor->Panel(0).FrameCount(); ++i)
            if (!editor->Panel(0).Frame(i)->IsHidden())
                out.push_back(editor->Panel(0).Frame(i)->GetRECT().Offset(-o.L, -o.T));
        return out;
    }
    // Slot 0's output source of a kind and index.
    const SignalSource* OutputOf(int kind, int index)
    {
        // Searches the engine's whole source list for group 0 with the given kind and index, and
        // returns nullptr when none matches.
        const SourceList& all = editor->Engine().AllSources();
        for (int i = 0; i < all.Size(); ++i)
            if (const SignalSource* s = all.Get(i); s->group == 0 && s->kind == kind && s->index == index)
                return s;
        return nullptr;
    }

    int mBase = 0;
};

const std::vector<PanelCase>& Cases()
{
    using P = Probe;
    // Built once as a function-local static. Probes are relative to the panel's corner: the
    // Amplifier's frame 1 at (1, 1, 127, 299) leaves one pixel inside each edge of the 128 × 300
    // panel. The Signal Proc.'s quarter frames overlap by two columns, 63 to 65.
    static const std::vector<PanelCase> cases = {
        {kTypeAmplifier,
         18,
         0,
         {{kSignalAudio, 2}},
         kAudioFrame,
         {{P::kFrame, 1, {1, 1, 127, 299}}, {P::kParam, 14, {60, 238, 70, 258}}, {P::kParam, 0, {16, 24, 48, 56}}}},
        {kTypeMixer,
         16,
         0,
         {{kSignalAudio, 2}},
         kAudioFrame,
         {{P::kParam, 10, {47, 200, 81, 218}},
          {P::kParam, 12, {48, 248, 80, 280}},
          {P::kParam, 11, {88, 192, 120, 224}}}},
        {kTypeStereoMixer,
         17,
         0,
         {{kSignalAudio, 2}},
         kAudioFrame,
         {{P::kParam, 11, {87, 200, 121, 218}},
          {P::kParam, 13, {80, 248, 112, 280}},
          {P::kFrame, 0, {1, 1, 127, 299}}}},
        {kTypeBlender,
         11,
         0,
         {{kSignalAudio, 2}},
         kAudioFrame,
         {{P::kFrame, 0, {1, 1, 127, 149}}, {P::kFrame, 1, {1, 151, 127, 299}}, {P::kParam, 7, {79, 268, 113, 286}}}},
        {kTypeSignalProc,
         18,
         0,
         {{kSignalAudio, 5}},
         kAudioFrame,
         {{P::kFrame, 0, {1, 1, 65, 149}}, {P::kFrame, 3, {63, 151, 127, 299}}, {P::kParam, 10, {80, 232, 112, 264}}}},
        {kTypeRing,
         12,
         0,
         {{kSignalAudio, 2}},
         kAudioFrame,
         {{P::kFrame, 0, {1, 16, 127, 56}}, {P::kFrame, 1, {1, 56, 127, 96}}, {P::kParam, 4, {48, 152, 80, 184}}}},
        {kTypeAudioSH,
         13,
         0,
         {{kSignalAudio, 1}, {kSignalSync, 1}},
         kAudioFrame,
         {{P::kFrame, 1, {1, 1, 127, 299}}, {P::kParam, 4, {24, 175, 34, 195}}, {P::kParam, 5, {80, 164, 112, 196}}}},
        {kTypeHilbert,
         20,
         0,
         {{kSignalAudio, 9}},
         kAudioFrame,
         {{P::kFrame, 5, {1, 84, 127, 186}}, {P::kFrame, 8, {1, 188, 127, 299}}, {P::kParam, 2, {22, 169, 42, 179}}}},
        {kTypeBitReducer,
         15,
         0,
         {{kSignalAudio, 2}},
         kAudioFrame,
         {{P::kFrame, 1, {65, 1, 127, 299}},
          {P::kParam, 11, {79, 278, 113, 296}},
          {P::kParam, 9, {80, 168, 112, 200}}}},
        {kTypeSaturator,
         15,
         0,
         {{kSignalAudio, 2}},
         kAudioFrame,
         {{P::kFrame, 0, {1, 1, 63, 299}}, {P::kParam, 11, {80, 248, 112, 280}}, {P::kParam, 6, {15, 210, 49, 228}}}},
        {kTypeVoltageProc,
         17,
         0,
         {{kSignalMod, 4}},
         kControlFrame,
         {{P::kFrame, 2, {1, 168, 63, 299}}, {P::kParam, 11, {79, 278, 113, 296}}, {P::kParam, 2, {16, 116, 48, 148}}}},
        {kTypeSampleDelay,
         19,
         0,
         {{kSignalAudio, 6}},
         kAudioFrame,
         {{P::kFrame, 5, {1, 264, 127, 290}}, {P::kParam, 6, {79, 30, 113, 48}}, {P::kParam, 5, {15, 270, 49, 288}}}},
        {kTypeLAGAdder,
         17,
         0,
         {{kSignalMod, 4}},
         kControlFrame,
         {{P::kFrame, 1, {65, 1, 127, 110}}, {P::kParam, 5, {16, 146, 48, 178}}, {P::kParam, 4, {15, 192, 49, 210}}}},
        {kTypeScopeTool,
         10,
         1,
         {},
         kAudioFrame,
         {{P::kParam, 7, {60, 252, 70, 272}}, {P::kParam, 3, {79, 70, 113, 88}}}},
        {kTypeGateTools,
         22,
         0,
         {{kSignalGate, 5}},
         kAudioFrame,
         {{P::kFrame, 4, {1, 249, 127, 299}}, {P::kParam, 9, {3, 225, 61, 237}}, {P::kParam, 15, {79, 278, 113, 296}}}},
        {kTypeKeyGate,
         33,
         0,
         {{kSignalGate, 8}},
         kAudioFrame,
         {{P::kFrame, 7, {65, 222, 127, 299}}, {P::kParam, 8, {16, 60, 48, 72}}, {P::kExtra, 7, {79, 240, 113, 258}}}},
        {kTypeKeyMod,
         34,
         0,
         {{kSignalMod, 9}},
         kAudioFrame,
         {{P::kFrame, 8, {1, 1, 127, 299}}, {P::kExtra, 5, {79, 168, 113, 186}}, {P::kParam, 13, {80, 204, 112, 216}}}},
        {kTypeKeySignal,
         34,
         0,
         {{kSignalAudio, 9}},
         kAudioFrame,
         {{P::kFrame, 2, {1, 76, 63, 148}}, {P::kParam, 3, {80, 116, 112, 128}}, {P::kExtra, 0, {15, 24, 49, 42}}}},
    };
    return cases;
}

// Every case runs at both positions, and the same relative probes must hold at each.
TEST_F(ToolPanelsTest, EachPanelMakesItsControlsDisplaysAndFramesAtAnUpperAndALowerPosition)
{
    // Position 0 has its corner at (256, 24), position 8 at (0, 350).
    const std::pair<int, IRECT> positions[] = {{0, IRECT(256, 24, 384, 324)}, {8, IRECT(0, 350, 128, 650)}};
    for (const PanelCase& c : Cases()) {
        for (const auto& [position, area] : positions) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " at position " + std::to_string(position));
            // The type is set and slot 0 moved to the position, then Step() lets the editor
            // rebuild before anything is read.
            engine->SetModuleType(0, c.type, false, true);
            engine->MoveSlot(0, position);
            Step();
            // Slot 0 must own the panel at this position, so Panel(0) below is the one just moved.
            ASSERT_EQ(engine->PanelOrder(position), 0);
            // The background spans the whole area; for position 8 that is (0, 350, 128, 650).
            ASSERT_EQ(Origin(), area);
            EXPECT_EQ(Shown(), c.controls);
            EXPECT_EQ(editor->Panel(0).Type(), c.type);

            // Display controls: the Oscilloscope's display alone.
            ASSERT_EQ(editor->Panel(0).Count(), c.displays);
            if (c.displays) {
                EXPECT_NE(dynamic_cast<IWMScopeControl*>(editor->Panel(0).DisplayControl(0)), nullptr);
            }

            std::map<int, int> kinds;
            // Every frame must start hidden and in the case's colour, and the kinds are tallied
            // for the map check.
            for (int i = 0; i < editor->Panel(0).FrameCount(); ++i) {
                ++kinds[editor->Panel(0).FrameKind(i)];
                EXPECT_EQ(editor->Panel(0).Frame(i)->Color(), c.frameColour) << "frame " << i;
                EXPECT_TRUE(editor->Panel(0).Frame(i)->IsHidden()) << "frame " << i;
            }
            EXPECT_EQ(kinds, c.framesPerKind);

            for (const Probe& p : c.probes) {
                IRECT r;
                if (p.what == Probe::kFrame) {
                    ASSERT_LT(p.index, editor->Panel(0).FrameCount());
                    r = editor->Panel(0).Frame(p.index)->GetRECT();
                } else {
                    // Extra parameters go through ExtraParamIndex for slot 0; block parameters are
                    // looked up as given.
                    IControl* control = ControlOf(p.what == Probe::kExtra ? ExtraParamIndex(0, p.index) : p.index);
                    ASSERT_NE(control, nullptr) << "parameter " << p.index;
                    r = Footprint(control);
                }
                // Subtracting the area's corner makes frames and controls comparable to the
                // relative probe rectangles.
                EXPECT_EQ(r.Offset(-area.L, -area.T), p.rect)
                    << (p.what == Probe::kFrame ? "frame " : "parameter ") << p.index << " at " << Describe(r);
            }
        }
        engine->MoveSlot(8, 0);
    }
}

TEST_F(ToolPanelsTest, KeyedPanelsMakeSixteenKeyTextsOverTheirInputs)
{
    // Each keyed panel makes 16 key controls and 8 source selectors.
    for (int type : {kTypeKeyGate, kTypeKeyMod, kTypeKeySignal}) {
        SetSlot(0, type);
        EXPECT_EQ(CountOf<IWMKeyControl>(), 16) << type;
        EXPECT_EQ(CountOf<IWMSourcesMenuControl>(), 8) << type;
    }
    const int kinds[][2] = {{kTypeKeyGate, kSignalGate}, {kTypeKeyMod, kSignalMod}, {kTypeKeySignal, kSignalAudio}};
    for (auto [type, kind] : kinds) {
        SetSlot(0, type);
        // KeyBaseFace::kInput1 + 7 is an extra parameter, so it is resolved through
        // ExtraParamIndex. The selector's kind must follow the panel's output kind, such as gate
        // for the Keyed Gate.
        auto* h = dynamic_cast<IWMSourcesMenuControl*>(ControlOf(ExtraParamIndex(0, KeyBaseFace::kInput1 + 7)));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Kind(), kind) << type;
    }
}

// Hovering a selector set to an output shows the frame of that output: the
// output found by kind and index in the slot's sources, named as the module
// names it.
TEST_F(ToolPanelsTest, EachOutputLightsItsFrame)
{
    struct Hover {
        int type;
        int kind;
        int index;
        // Checked as a substring of the source's longName, so a prefix or suffix in the long name
        // does not matter.
        const char* name; // the output's short name, when the case names it
        IRECT rect;
    };
    const Hover cases[] = {
        {kTypeSignalProc, kSignalAudio, 4, nullptr, {1, 1, 127, 299}},
        {kTypeSignalProc, kSignalAudio, 0, nullptr, {1, 1, 65, 149}},
        {kTypeSignalProc, kSignalAudio, 1, nullptr, {63, 1, 127, 149}},
        {kTypeSignalProc, kSignalAudio, 2, nullptr, {1, 151, 65, 299}},
        {kTypeSignalProc, kSignalAudio, 3, nullptr, {63, 151, 127, 299}},
        {kTypeAudioSH, kSignalSync, 0, nullptr, {1, 1, 127, 299}},
        {kTypeHilbert, kSignalAudio, 5, "Sine", {1, 84, 127, 186}},
        {kTypeHilbert, kSignalAudio, 8, "Ring A + B", {1, 188, 127, 299}},
        {kTypeRing, kSignalAudio, 0, nullptr, {1, 16, 127, 56}},
        {kTypeRing, kSignalAudio, 1, nullptr, {1, 56, 127, 96}},
        {kTypeVoltageProc, kSignalMod, 2, nullptr, {1, 168, 63, 299}},
        {kTypeSampleDelay, kSignalAudio, 5, nullptr, {1, 264, 127, 290}},
        {kTypeGateTools, kSignalGate, 4, "Clock Join E", {1, 249, 127, 299}},
        {kTypeKeySignal, kSignalAudio, 2, "Signal C", {1, 76, 63, 148}},
        {kTypeKeySignal, kSignalAudio, 8, "Sum", {1, 1, 127, 299}},
    };
    for (const Hover& h : cases) {
        SCOPED_TRACE("type " + std::to_string(h.type) + " kind " + std::to_string(h.kind) + " output " +
                     std::to_string(h.index));
        SetSlot(0, h.type);
        const SignalSource* s = OutputOf(h.kind, h.index);
        ASSERT_NE(s, nullptr);
        if (h.name) {
            EXPECT_NE(std::string(s->longName).find(h.name), std::string::npos) << s->longName;
        }
        // The source comes from the engine's list, the same path a hovered selector takes. Exactly
        // one frame may then be visible.
        editor->HiliteSource(*s);
        const std::vector<IRECT> shown = ShownFrames();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], h.rect);
        // Hidden again so the next case sees only its own frame.
        editor->HideHiliteFrames();
    }

    // The Voltage Proc.'s frames are in the control colour; the Audio S/H's
    // sync frame is its only frame of kind 5.
    SetSlot(0, kTypeVoltageProc);
    editor->HiliteSource(*OutputOf(kSignalMod, 2));
    // Highlighting a modulation output still uses the control colour set at build time.
    EXPECT_EQ(editor->Panel(0).Frame(2)->Color(), kControlFrame);
    SetSlot(0, kTypeAudioSH);
    // The Audio S/H has a single sync frame, so sync index 1 matches no frame and nothing lights.
    editor->Panel(0).HiliteOutput(kSignalSync, 1);
    EXPECT_TRUE(ShownFrames().empty());

    // The Keyed Gate has no "Sum": eight frames, the ninth output lights nothing.
    SetSlot(0, kTypeKeyGate);
    // The Keyed Gate has gate frames 0 to 7. Index 8 lights nothing, and 7 lights the last one at
    // (65, 222, 127, 299).
    editor->Panel(0).HiliteOutput(kSignalGate, 8);
    EXPECT_TRUE(ShownFrames().empty());
    editor->Panel(0).HiliteOutput(kSignalGate, 7);
    ASSERT_EQ(ShownFrames().size(), 1u);
    EXPECT_EQ(ShownFrames()[0], IRECT(65, 222, 127, 299));
}

TEST_F(ToolPanelsTest, ControlsShowTheStoredValuesWhenThePanelIsBuilt)
{
    // The Amplifier's mode switch starts at the stored mode.
    engine->SetModuleType(0, kTypeAmplifier, false, true);
    // The mode is stored after the type change but before Step(), so the switch must read it while
    // the panel is built.
    SetPlain(engine, AmplifierFace::kMode, 1);
    Step();
    auto* mode = dynamic_cast<IWMSwitchControl*>(ControlOf(AmplifierFace::kMode));
    ASSERT_NE(mode, nullptr);
    EXPECT_DOUBLE_EQ(mode->GetValue(), 1.0);

    // A delay of 0 shows "1" on a lit button (the second frame of button.png).
    SetSlot(0, kTypeSampleDelay);
    SetPlain(engine, SampleDelayFace::kDelay + 2, 0);
    Gui().DrawAll();
    auto* delay = dynamic_cast<IWMPopUpMenuControl*>(ControlOf(SampleDelayFace::kDelay + 2));
    ASSERT_NE(delay, nullptr);
    EXPECT_DOUBLE_EQ(delay->GetValue(), 0.0);
    EXPECT_EQ(DisplayText(SampleDelayFace::kDelay + 2), "1");
    const IBitmap& b = editor::TableBitmap(editor::kBitmapButton);
    const IRECT r = delay->GetRECT();
    // The control's pixel at (17, 1) is compared with bitmap row 18 + 1, column 17: row 1 of the
    // second frame, taking frames as 18 rows tall. Alpha is masked off on both sides.
    EXPECT_EQ(Gui().PixelAt(r.L + 17, r.T + 1) & 0xFFFFFFu, b.pixels->argb[(18u + 1u) * b.W + 17] & 0xFFFFFFu);
    // The same pixel differs in the first frame, so a match cannot come from the unlit button.
    EXPECT_NE(b.pixels->argb[(18u + 1u) * b.W + 17], b.pixels->argb[1u * b.W + 17]);

    // Key texts: key 0 and key 127.
    SetSlot(0, kTypeKeyMod);
    SetPlain(engine, KeyBaseFace::kLowKey1, 0);
    SetPlain(engine, KeyBaseFace::kHighKey1, 127);
    Gui().DrawAll();
    auto* low = dynamic_cast<IWMKeyControl*>(ControlOf(KeyBaseFace::kLowKey1));
    auto* high = dynamic_cast<IWMKeyControl*>(ControlOf(KeyBaseFace::kHighKey1));
    ASSERT_TRUE(low && high);
    // Key 0 is C in octave -2. Key 127 is 10 × 12 + 7, so it names G in octave 10 - 2 = 8.
    EXPECT_STREQ(low->NoteName(), "C-2");
    EXPECT_STREQ(high->NoteName(), "G8");
}

TEST_F(ToolPanelsTest, AMasterMixersSelectorsListTheMasterSources)
{
    // The voices' sums are master sources only.
    auto engineAudio = [&](bool master) {
        // The master flag given to SetSlot must come back from the selector's Master().
        SetSlot(0, kTypeMixer, master);
        auto* s = dynamic_cast<IWMSourcesMenuControl*>(ControlOf(MixerFace::kInput));
        EXPECT_NE(s, nullptr);
        if (!s)
            return -1;
        EXPECT_EQ(s->Master(), master);
        // The entries are collected while holding the engine's lock.
        IMutexLock lock(editor->Engine().Lock());
        int n = 0;
        // Counts entries of the engine-audio group: more than zero for a master mixer, zero for an
        // ordinary one.
        for (const editor::SourceEntry& e : s->CollectEntries())
            n += e.group == kGroupEngineAudio;
        return n;
    };
    EXPECT_GT(engineAudio(true), 0);
    EXPECT_EQ(engineAudio(false), 0);
}

// The scope display alone, over an empty panel area.
class ScopeDisplayTest : public ToolPanelsTest {
protected:
    IWMScopeControl* AddScope()
    {
        // A stand-alone display bound to the engine at kRect, attached straight to the GUI rather
        // than made by a panel.
        auto* scope = new IWMScopeControl(engine.operator->(), kRect);
        Gui().AttachControl(scope);
        return scope;
    }
    // Drops alpha so results compare with Rgb().
    std::uint32_t Pixel(int x, int y) { return Gui().PixelAt(x, y) & 0xFFFFFFu; }

    // 110 pixels wide and 109 tall.
    static constexpr IRECT kRect{265, 130, 375, 239}; // (9, 106, 119, 215) at position 0
    static constexpr int kCx = 320;                   // 265 + 110 x 0.5
    static constexpr int kCy = 184;                   // 130 + 109 x 0.5, truncated
};

TEST_F(ScopeDisplayTest, BeforeAnyUpdateAFlatPausedLineAndPaused)
{
    SetSlot(0, kTypeScopeTool);
    auto* scope = dynamic_cast<IWMScopeControl*>(editor->Panel(0).DisplayControl(0));
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->GetRECT(), kRect);
    // 130 plus half of 109 is 184.5; kCy truncates this to 184.
    EXPECT_FLOAT_EQ(scope->CentreY(), 184.5f);
    Gui().DrawAll();
    EXPECT_FALSE(scope->Running());
    const std::uint32_t paused = Rgb(IWMScopeControl::kPausedColor);
    // The line at y = T + 54 across the display, the text over its middle.
    for (int x : {kRect.L + 1, kRect.L + 20, kRect.R - 3})
        EXPECT_EQ(Pixel(x, kRect.T + 54), paused) << x;
    // The flat line is one row thick: row T + 54 = 184 is paused-coloured, row 183 is not.
    EXPECT_NE(Pixel(kRect.L + 20, kRect.T + 53), paused);
    // Paused-coloured pixels in this band, off the line row, can only come from the paused text
    // over the line.
    int text = 0;
    for (int y = kRect.T + 40; y < kRect.T + 70; ++y)
        for (int x = kRect.L + 25; x < kRect.R - 25; ++x)
            text += y != kRect.T + 54 && Pixel(x, y) == paused;
    EXPECT_GT(text, 20);

    // The slot changes type before the next rebuild: the display still
    // paints from its own copy.
    engine->SetModuleType(0, kTypeEmpty, false, true);
    // MarkDirty forces a repaint with no rebuild in between.
    scope->MarkDirty();
    Gui().DrawAll();
    EXPECT_EQ(Pixel(kRect.L + 1, kRect.T + 54), paused);
}

TEST_F(ScopeDisplayTest, XYAndTimeTracesSitWhereTheColumnsPutThem)
{
    IWMScopeControl* scope = AddScope();
    const std::uint32_t running = Rgb(IWMScopeControl::kRunningColor);

    // X-Y, B at +1 (55 px) and A swinging by 10: the figure 55 px left of the centre.
    ScopeTrace t;
    t.running = true;
    t.xy = true;
    for (int i = 0; i < ScopeTrace::kColumns; ++i) {
        // B = 55 on every column puts the figure at kCx - 55 = 265, the display's left edge. The
        // mirror point kCx + 55 and the centre must stay dark, and A's ±10 swing is vertical.
        t.columnsB[i] = 55;
        t.columnsA[i] = i % 2 ? 10 : -10;
    }
    scope->SetTrace(t);
    scope->MarkDirty();
    Gui().DrawAll();
    EXPECT_EQ(Pixel(kCx - 55, kCy), running);
    EXPECT_NE(Pixel(kCx + 55, kCy), running);
    EXPECT_NE(Pixel(kCx, kCy), running);

    // Time, both inputs at 28: the sum 56 is limited to 55 px above the
    // centre, which (the centre being at 184.5) is kept on the top row.
    t.xy = false;
    for (int i = 0; i < ScopeTrace::kColumns; ++i)
        t.columnsA[i] = t.columnsB[i] = 28;
    scope->SetTrace(t);
    scope->MarkDirty();
    Gui().DrawAll();
    // 184.5 - 55 = 129.5 lies above the top row, so the trace is held on row 130, and row 131
    // stays unlit.
    EXPECT_EQ(Pixel(kRect.L + 50, kRect.T), running);
    EXPECT_NE(Pixel(kRect.L + 50, kRect.T + 1), running);
    // 27 + 27: 54 px above the centre, the row below.
    for (int i = 0; i < ScopeTrace::kColumns; ++i)
        t.columnsA[i] = t.columnsB[i] = 27;
    scope->SetTrace(t);
    scope->MarkDirty();
    Gui().DrawAll();
    // kCy - 54 is 130, the same top row, now reached by the value itself. Row 129, outside the
    // display, stays unlit.
    EXPECT_EQ(Pixel(kRect.L + 50, kCy - 54), running);
    EXPECT_NE(Pixel(kRect.L + 50, kCy - 55), running);
    EXPECT_NE(Pixel(kCx - 55, kCy), running); // the X-Y figure is gone
}

} // namespace
