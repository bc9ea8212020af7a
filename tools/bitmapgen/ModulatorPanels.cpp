// Modulators: the envelopes, LFO, Dual LFO, Sample + Hold and Mod.Delay/M2G.
// The control coordinates below move into each panel's layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place) when
// its editor panel is built; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Each stage's time or level on the left, its modulation depth on the right,
// the modulation input between them below.
PanelLayout Envelope()
{
    PanelLayout p("module_env.png");
    p.Above(p.Selector(16, 22, Kind::Gate), "Gate A");
    p.Above(p.Selector(80, 22, Kind::Gate), "Gate B");
    p.Led(60, 25);
    const char* stages[4] = {"Attack", "Decay", "Sustain", "Release"};
    for (int i = 0; i < 4; ++i) {
        const int y = 56 + 64 * i;
        p.Above(p.Knob(16, y), stages[i]);
        p.Above(p.Knob(80, y), "Mod");
        p.Selector(48, y + 32, Kind::Control);
    }
    return p;
}

// Envelope A on the left, B on the right; the stage names between them.
PanelLayout DualEnvelope()
{
    PanelLayout p("module_env2.png");
    p.Above(p.Selector(16, 24, Kind::Gate), "Gate A");
    p.Above(p.Selector(80, 24, Kind::Gate), "Gate B");
    p.Led(8, 11);
    p.Led(112, 11);
    const char* stages[4] = {"Attack", "Decay", "Sustain", "Release"};
    for (int i = 0; i < 4; ++i) {
        const int y = 56 + 64 * i;
        p.Knob(16, y);
        p.Knob(80, y);
        p.Text(kGutter, y + 11, stages[i]);
    }
    return p;
}

// A and B above, C and D below, each a gate with attack and decay.
PanelLayout QuadEnvelope()
{
    PanelLayout p("module_env4.png");
    for (int half = 0; half < 2; ++half) {
        const int d = 152 * half;
        p.Above(p.Selector(16, 24 + d, Kind::Gate), half == 0 ? "Gate A" : "Gate C");
        p.Above(p.Selector(80, 24 + d, Kind::Gate), half == 0 ? "Gate B" : "Gate D");
        p.Led(8, 11 + d);
        p.Led(112, 11 + d);
        const int attackY = half == 0 ? 44 : 196;
        const int decayY = half == 0 ? 96 : 248;
        p.Knob(16, attackY);
        p.Knob(80, attackY);
        p.Text(kGutter, attackY + 11, "Attack");
        p.Knob(16, decayY);
        p.Knob(80, decayY);
        p.Text(kGutter, decayY + 11, "Decay");
    }
    p.HLine(150);
    return p;
}

PanelLayout LFO()
{
    PanelLayout p("module_lfo.png");
    p.Above(p.TextMenu(35, 24), "Waveform");
    p.Above(p.Knob(16, 72), "Shape");
    p.Above(p.Knob(80, 72), "Phase");
    p.Above(p.Knob(16, 136), "Rate");
    p.Above(p.Knob(80, 136), "Level");
    p.Led(60, 148);
    p.Above(p.Knob(16, 198), "Mod");
    p.Above(p.Knob(80, 198), "Mod");
    p.Selector(16, 246, Kind::Control);
    p.Selector(80, 246, Kind::Control);
    p.Above(p.Selector(16, 280, Kind::Control), "Tempo Sync", Tone::Label, 3);
    p.Above(p.Selector(80, 280, Kind::Gate), "Restart", Tone::Label, 3);
    return p;
}

// LFO A on the left, B on the right; the row names between them.
PanelLayout DualLFO()
{
    PanelLayout p("module_lfo2.png");
    p.Above(p.TextMenu(4, 24), "Wave A", Tone::Title);
    p.Above(p.TextMenu(68, 24), "Wave B", Tone::Title);
    p.Led(12, 60);
    p.Led(108, 60);
    const char* rows[2] = {"Rate", "Level"};
    for (int i = 0; i < 2; ++i) {
        p.Knob(16, 64 + 56 * i);
        p.Knob(80, 64 + 56 * i);
        p.Text(kGutter, 75 + 56 * i, rows[i]);
    }
    p.Knob(16, 176);
    p.Knob(80, 176);
    p.Stack(kGutter, 182, "Level", "Mod");
    p.Selector(16, 222, Kind::Control);
    p.Selector(80, 222, Kind::Control);
    p.Selector(16, 251, Kind::Control);
    p.Selector(80, 251, Kind::Control);
    p.Text(kGutter, 254, "Sync", Align::Centre, Tone::Small);
    p.Selector(16, 280, Kind::Gate);
    p.Selector(80, 280, Kind::Gate);
    p.Text(kGutter, 283, "Restart", Align::Centre, Tone::Small);
    return p;
}

// The noise levels above; below, channels A and B, each a clock rate, a
// trigger and the input it samples.
PanelLayout SampleHold()
{
    PanelLayout p("module_shnoise.png");
    p.Above(p.Knob(16, 40), "White Noise");
    p.Above(p.Knob(80, 40), "Pink Noise");
    p.HLine(91);
    p.Text(32, 100, "A", Align::Centre, Tone::Title);
    p.Text(96, 100, "B", Align::Centre, Tone::Title);
    p.Text(kGutter, 121, "Clock Rate");
    p.Led(28, 142);
    p.Led(92, 142);
    p.Knob(16, 168);
    p.Knob(80, 168);
    p.Above(p.Selector(16, 238, Kind::Gate), "Trigger", Tone::Label, 3);
    p.Above(p.Selector(80, 238, Kind::Gate), "Trigger", Tone::Label, 3);
    p.Above(p.Selector(16, 280, Kind::Audio), "Input", Tone::Label, 3);
    p.Above(p.Selector(80, 280, Kind::Audio), "Input", Tone::Label, 3);
    p.VLine(63, 134, 294);
    return p;
}

// The delay on top, the adder in the middle, the comparators at the bottom.
PanelLayout ModDelay()
{
    PanelLayout p("module_moddly.png");
    p.Above(p.SmallKnob(20, 22), "Input 1");
    p.Above(p.SmallKnob(84, 22), "Input 2");
    p.Text(kGutter, 30, "Delay", Align::Centre, Tone::Title);
    p.Selector(16, 64, Kind::Control);
    p.Selector(80, 64, Kind::Control);
    p.Above(p.Knob(16, 96), "Time");
    p.Above(p.Knob(80, 96), "Feedback");
    p.HLine(146);
    p.Knob(16, 152);
    p.Knob(80, 152);
    p.Text(kGutter, 163, "Adder", Align::Centre, Tone::Title);
    p.Selector(16, 200, Kind::Control);
    p.Selector(80, 200, Kind::Control);
    p.HLine(217);
    p.Above(p.Knob(16, 232), "M2G A", Tone::Title);
    p.Above(p.Knob(80, 232), "M2G B", Tone::Title);
    p.Led(8, 225);
    p.Led(112, 225);
    p.Text(kGutter, 243, "\u2265", Align::Centre, Tone::Title); // each comparator: input at or above its threshold
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    return p;
}

} // namespace

void AddModulatorPanels(std::vector<PanelLayout>& out)
{
    out.push_back(Envelope());
    out.push_back(DualEnvelope());
    out.push_back(QuadEnvelope());
    out.push_back(LFO());
    out.push_back(DualLFO());
    out.push_back(SampleHold());
    out.push_back(ModDelay());
}

} // namespace bitmapgen
