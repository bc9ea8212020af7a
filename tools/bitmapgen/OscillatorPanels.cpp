// Oscillators: Oscillator and Wavetable Osc. (one picture), Dual Oscillator,
// Osc. Lin.FM, Osc. Formant, Dual Noise and the sample player. A panel whose
// editor builder walks a layout table (editor/panels/layouts/) places its
// controls from that table and keeps only its labels and decor here; the
// others keep their coordinates here until their panels are built that way.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/OscillatorLayout.h"

namespace bitmapgen {

namespace {

// The gutter between the two knob columns, centred on x 64.
constexpr int kGutter = 64;

// The shared title of two modulation-depth knobs in a row at knobY, in the
// gutter (the row above leaves no room for labels over the knobs).
void PitchModTitle(PanelLayout& p, int knobY, const std::string& title)
{
    p.Stack(kGutter, knobY + 6, title, "Mod");
}

// Two modulation-depth knobs over their selectors, with their title.
void PitchModRow(PanelLayout& p, int knobY, int selectorY, const std::string& title)
{
    p.Knob(16, knobY);
    p.Knob(80, knobY);
    p.Selector(16, selectorY, Kind::Control);
    p.Selector(80, selectorY, Kind::Control);
    PitchModTitle(p, knobY, title);
}

// One row of labels over the gate restart: gate, phase, phase modulation.
void PhaseLabels(PanelLayout& p)
{
    p.Text(28, 110, "Gate");
    p.Text(kGutter, 110, "Phase");
    p.Text(100, 110, "Mod");
}

// The gate restart with its phase and phase modulation.
void PhaseRow(PanelLayout& p)
{
    p.SmallKnob(52, 120);
    p.Selector(12, 129, Kind::Gate);
    p.Selector(84, 129, Kind::Control);
    PhaseLabels(p);
}

// Oscillator (its controls from its layout table) and Wavetable Osc. (file
// field at (14, 24, 78, 40) over the Oscillator's wave menu, mode menu at
// (3, 212)) share this picture, so the row of width or position knobs
// carries only what both mean. The Wavetable Osc.'s controls move into a
// table of its own when its panel is built.
PanelLayout Oscillator()
{
    using F = OscillatorFace;
    PanelLayout p("module_osc.png");
    p.Field({14, 22, 78, 41});
    p.Place(panels::kOscillatorLayout);
    p.Reserve({3, 212, 61, 224});
    p.Text(46, 11, "Wave");
    p.Text(100, 11, "Sync");
    p.HLine(46);
    p.Above(p.Of(F::kCoarse), "Coarse");
    p.Above(p.Of(F::kFine), "Fine");
    PhaseLabels(p);
    p.Above(p.Of(F::kWidthModDepth), "Mod");
    PitchModTitle(p, 232, "Pitch");
    return p;
}

// Oscillator A on the left, B on the right; each row's title sits between them.
PanelLayout DualOscillator()
{
    PanelLayout p("module_osc2.png");
    p.Above(p.TextMenu(4, 24), "Wave A", Tone::Title);
    p.Above(p.TextMenu(68, 24), "Wave B", Tone::Title);
    const char* rows[3] = {"Coarse", "Fine", "Width"};
    for (int i = 0; i < 3; ++i) {
        p.Knob(16, 64 + 56 * i);
        p.Knob(80, 64 + 56 * i);
        p.Text(kGutter, 75 + 56 * i, rows[i]);
    }
    PitchModRow(p, 232, 280, "Pitch");
    return p;
}

PanelLayout OscLinFM()
{
    PanelLayout p("module_osclinfm.png");
    p.TextMenu(18, 24);
    p.Text(47, 11, "Wave");
    p.Selector(84, 25, Kind::Audio);
    p.Text(100, 11, "Sync");
    p.HLine(46);
    p.Above(p.Knob(16, 64), "Coarse");
    p.Above(p.Knob(80, 64), "Fine");
    PhaseRow(p);
    p.Knob(16, 164);
    p.Text(30, 154, "FM Depth", Align::Centre, Tone::Small);
    p.Selector(16, 212, Kind::Audio);
    p.Above(p.Knob(80, 164), "Mod");
    p.Selector(80, 212, Kind::Control);
    PitchModRow(p, 232, 280, "Pitch");
    return p;
}

// The formant and ratio knobs share (16, 28); the mode menu sits above it, so
// its title reads upwards along the edge.
PanelLayout OscFormant()
{
    PanelLayout p("module_oscformant.png");
    p.TextMenu(3, 11);
    p.Knob(16, 28); // the formant, or in the other modes the ratio
    p.TextUpwards(8, 44, "Formant");
    p.Above(p.Knob(80, 28), "Damping");
    p.HLine(72);
    p.Text(kGutter, 76, "Formant Mod", Align::Centre, Tone::Title);
    p.LeftOf(p.Knob(16, 86), "A", Tone::Title);
    p.RightOf(p.Knob(80, 86), "B", Tone::Title);
    p.Selector(16, 132, Kind::Control);
    p.Selector(80, 132, Kind::Control);
    p.HLine(152);
    p.Above(p.Knob(16, 168), "Coarse");
    p.Above(p.Knob(80, 168), "Fine");
    p.HLine(216);
    p.Above(p.Knob(16, 232), "Pitch Mod 1");
    p.Above(p.Knob(80, 232), "Pitch Mod 2");
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    return p;
}

// Pair A above pair B, white noise on the left, pink on the right.
PanelLayout DualNoise()
{
    PanelLayout p("module_noise.png");
    for (int pair = 0; pair < 2; ++pair) {
        const int y = pair == 0 ? 24 : 172;
        const int modY = pair == 0 ? 84 : 232;
        const int selectorY = pair == 0 ? 130 : 280;
        p.Above(p.Knob(16, y), "White");
        p.Above(p.Knob(80, y), "Pink");
        p.Text(kGutter, y - 11, pair == 0 ? "A" : "B", Align::Centre, Tone::Title);
        p.Above(p.Knob(16, modY), "Mod");
        p.Above(p.Knob(80, modY), "Mod");
        p.Selector(16, selectorY, Kind::Control);
        p.Selector(80, selectorY, Kind::Control);
    }
    p.HLine(152);
    p.VLine(63, 26, 148);
    p.VLine(63, 174, 294);
    return p;
}

// The sample player: the file field on top, the four sample points on small
// knobs named as the loop editor names them, the play meter between the
// start/end and loop rows. The loop editor opens over the lower part.
PanelLayout SamplePlayer()
{
    PanelLayout p("module_rompler.png");
    p.Field({13, 22, 115, 41});
    p.Text(14, 11, "Sample", Align::Left);
    p.Reserve({76, 9, 116, 19}); // "STEREO", shown for stereo samples
    p.LeftOf(p.TextMenu(54, 47), "Playback");
    p.HLine(64);
    p.Above(p.SmallKnob(14, 80), "Tune");
    p.Above(p.SmallKnob(52, 80), "START");
    p.Above(p.SmallKnob(90, 80), "END");
    p.Selector(10, 117, Kind::Control); // pitch mode
    p.Reserve({9, 139, 43, 167});       // root key or transpose
    p.Above(p.SmallKnob(90, 132), "Start Mod");
    p.Selector(48, 130, Kind::Control);
    p.Selector(48, 153, Kind::Gate);
    p.Strip({8, 172, 120, 173});
    p.Selector(10, 185, Kind::Control); // loop
    p.Selector(10, 209, Kind::Control); // gate mode
    p.Above(p.SmallKnob(52, 188), "L.START");
    p.Above(p.SmallKnob(90, 188), "L.END");
    PitchModRow(p, 232, 280, "Pitch");
    p.Floating({7, 53, 123, 233}); // the loop editor in either of its places
    return p;
}

} // namespace

void AddOscillatorPanels(std::vector<PanelLayout>& out)
{
    out.push_back(Oscillator());
    out.push_back(DualOscillator());
    out.push_back(OscLinFM());
    out.push_back(OscFormant());
    out.push_back(DualNoise());
    out.push_back(SamplePlayer());
}

} // namespace bitmapgen
