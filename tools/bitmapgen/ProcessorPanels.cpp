// Processors: Ring Mod, Audio S/H, Hilbert, Bit Reducer and Dual Saturator.
// The control coordinates below move into each panel's layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place) when
// its editor panel is built; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Two ring modulators, A and B, each input 1 times input 2; one amount with
// two modulations.
PanelLayout RingMod()
{
    PanelLayout p("module_ring.png");
    p.Text(32, 23, "Input 1");
    p.Text(96, 23, "Input 2");
    p.Selector(16, 36, Kind::Audio);
    p.Selector(80, 36, Kind::Audio);
    p.Text(kGutter, 39, "A", Align::Centre, Tone::Title);
    p.Selector(16, 90, Kind::Audio);
    p.Selector(80, 90, Kind::Audio);
    p.Text(kGutter, 93, "B", Align::Centre, Tone::Title);
    p.HLine(118);
    p.Above(p.Knob(48, 152), "Amount");
    p.Above(p.Knob(16, 232), "Mod 1");
    p.Above(p.Knob(80, 232), "Mod 2");
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    return p;
}

PanelLayout AudioSH()
{
    PanelLayout p("module_audiosh.png");
    p.Selector(16, 24, Kind::Audio);
    p.Text(32, 12, "Input");
    p.Knob(80, 24);
    p.Text(96, 12, "Tonality");
    p.Above(p.Knob(16, 88), "Pitch");
    p.Above(p.Knob(80, 88), "Tune");
    const int fixed = p.Switch(24, 175);
    p.Text(29, 153, "Fixed");
    p.Text(29, 165, "on", Align::Centre, Tone::Small);
    p.Below(fixed, "off", Tone::Small, 1);
    p.Above(p.Knob(80, 164), "Frequency");
    p.Knob(16, 232);
    p.Knob(80, 232);
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    p.Stack(kGutter, 238, "Pitch", "Mod");
    return p;
}

// Inputs A and B on top, the quadrature generator in the middle, the two ring
// modulators at the bottom.
PanelLayout Hilbert()
{
    PanelLayout p("module_hilbert.png");
    p.LeftOf(p.Selector(80, 34, Kind::Audio), "Input A");
    p.LeftOf(p.Selector(80, 56, Kind::Audio), "Input B");
    p.HLine(80);
    p.Above(p.Knob(16, 122), "Frequency");
    p.Above(p.Knob(80, 122), "Mod");
    const int generator = p.HSwitch(22, 169);
    p.LeftOf(generator, "off", Tone::Small, 2);
    p.RightOf(generator, "on", Tone::Small, 2);
    p.Below(generator, "Generator", Tone::Label, 2);
    p.Selector(80, 168, Kind::Control);
    p.HLine(200);
    p.Text(32, 216, "Input 1");
    p.Text(96, 216, "Input 2");
    p.Selector(16, 234, Kind::Audio);
    p.Selector(80, 234, Kind::Audio);
    p.Text(kGutter, 237, "Ring A", Align::Centre, Tone::Small);
    p.Selector(16, 272, Kind::Audio);
    p.Selector(80, 272, Kind::Audio);
    p.Text(kGutter, 275, "Ring B", Align::Centre, Tone::Small);
    return p;
}

// Channel A on the left, B on the right; each row's title between them.
PanelLayout BitReducer()
{
    PanelLayout p("module_bitreducer.png");
    p.Above(p.Knob(16, 36), "A", Tone::Title);
    p.Above(p.Knob(80, 36), "B", Tone::Title);
    p.Text(kGutter, 47, "Input");
    p.Selector(16, 84, Kind::Audio);
    p.Selector(80, 84, Kind::Audio);
    const char* rows[2] = {"Scale", "Bits"};
    const int y[2] = {108, 168};
    for (int i = 0; i < 2; ++i) {
        p.Knob(16, y[i]);
        p.Knob(80, y[i]);
        p.Text(kGutter, y[i] + 11, rows[i]);
    }
    p.Knob(16, 232);
    p.Knob(80, 232);
    p.Stack(kGutter, 238, "Bits", "Mod");
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    return p;
}

PanelLayout DualSaturator()
{
    PanelLayout p("module_saturate.png");
    p.Above(p.Knob(16, 24), "A", Tone::Title);
    p.Above(p.Knob(80, 24), "B", Tone::Title);
    p.Text(kGutter, 35, "Input");
    p.Selector(16, 72, Kind::Audio);
    p.Selector(80, 72, Kind::Audio);
    p.Knob(16, 100);
    p.Knob(80, 100);
    p.Text(kGutter, 111, "Drive");
    p.Knob(16, 164);
    p.Knob(80, 164);
    p.Stack(kGutter, 170, "Drive", "Mod");
    p.Selector(16, 212, Kind::Control);
    p.Selector(80, 212, Kind::Control);
    p.Above(p.Knob(16, 248), "Compensate");
    p.Above(p.Knob(80, 248), "Compensate");
    return p;
}

} // namespace

void AddProcessorPanels(std::vector<PanelLayout>& out)
{
    out.push_back(RingMod());
    out.push_back(AudioSH());
    out.push_back(Hilbert());
    out.push_back(BitReducer());
    out.push_back(DualSaturator());
}

} // namespace bitmapgen
