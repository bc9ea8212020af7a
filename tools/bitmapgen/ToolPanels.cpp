// Tools: Voltage Proc., LAG/Adder, Sample Delay, Gate Tools, the keyed modules
// (one picture) and the Oscilloscope.
// The control coordinates below move into each panel's layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place) when
// its editor panel is built; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// A and B above (input, scale, offset), C and D below (two inputs and a level).
PanelLayout VoltageProc()
{
    PanelLayout p("module_vp.png");
    p.Above(p.Selector(16, 32, Kind::Control), "A", Tone::Title);
    p.Above(p.Selector(80, 32, Kind::Control), "B", Tone::Title);
    p.Knob(16, 56);
    p.Knob(80, 56);
    p.Text(kGutter, 67, "Scale");
    p.Knob(16, 116);
    p.Knob(80, 116);
    p.Text(kGutter, 127, "Offset");
    p.HLine(167);
    p.Above(p.Selector(16, 202, Kind::Control), "C", Tone::Title);
    p.Above(p.Selector(80, 202, Kind::Control), "D", Tone::Title);
    p.Knob(16, 232);
    p.Knob(80, 232);
    p.Text(kGutter, 243, "Level");
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    p.VLine(63, 8, 163);
    p.VLine(63, 173, 292);
    return p;
}

// Two lags above, two two-input adders below.
PanelLayout LagAdder()
{
    PanelLayout p("module_lag.png");
    p.Above(p.Selector(16, 34, Kind::Control), "LAG A", Tone::Title);
    p.Above(p.Selector(80, 34, Kind::Control), "LAG B", Tone::Title);
    p.Knob(16, 56);
    p.Knob(80, 56);
    p.Text(kGutter, 67, "Rate");
    p.HLine(111);
    p.Text(32, 120, "Adder C", Align::Centre, Tone::Title);
    p.Text(96, 120, "Adder D", Align::Centre, Tone::Title);
    p.Knob(16, 146);
    p.Knob(80, 146);
    p.Text(kGutter, 157, "Level 1");
    p.Selector(16, 194, Kind::Control);
    p.Selector(80, 194, Kind::Control);
    p.Knob(16, 232);
    p.Knob(80, 232);
    p.Text(kGutter, 243, "Level 2");
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    return p;
}

// Six channels A to F, each an input and its delay.
PanelLayout SampleDelay()
{
    PanelLayout p("module_smpldly.png");
    p.Text(32, 11, "Input");
    p.Text(96, 11, "Delay");
    const char* names = "ABCDEF";
    for (int n = 0; n < 6; ++n) {
        const int y = 32 + 48 * n;
        p.Section({5, y - 8, 123, y + 22});
        p.Selector(16, y, Kind::Audio);
        p.Selector(80, y, Kind::Control);
        p.Text(kGutter, y + 3, std::string(1, names[n]), Align::Centre, Tone::Title);
    }
    return p;
}

// Two gate stretchers, two clock dividers and the four-input join.
PanelLayout GateTools()
{
    PanelLayout p("module_gate.png");
    p.Above(p.Selector(16, 34, Kind::Gate), "Gate A", Tone::Title);
    p.Above(p.Selector(80, 34, Kind::Gate), "Gate B", Tone::Title);
    p.Knob(16, 56);
    p.Knob(80, 56);
    p.Text(kGutter, 67, "Length");
    p.Knob(16, 108);
    p.Knob(80, 108);
    p.Stack(kGutter, 114, "Length", "Mod");
    p.Selector(16, 156, Kind::Control);
    p.Selector(80, 156, Kind::Control);
    p.HLine(176);
    p.Above(p.Selector(16, 206, Kind::Gate), "Clock Div C", Tone::Title);
    p.Above(p.Selector(80, 206, Kind::Gate), "Clock Div D", Tone::Title);
    p.TextMenu(3, 225);
    p.TextMenu(67, 225);
    p.Text(kGutter, 243, "Clock Join E", Align::Centre, Tone::Title);
    p.Selector(16, 258, Kind::Gate);
    p.Selector(80, 258, Kind::Gate);
    p.Selector(16, 280, Kind::Gate);
    p.Selector(80, 280, Kind::Gate);
    return p;
}

// Keyed Gate, Keyed Mod. and Keyed Signal: channels A to H in four bands of
// two, each an input over its low and high key.
PanelLayout Keyed()
{
    PanelLayout p("module_keygate.png");
    const char* names = "ABCDEFGH";
    for (int band = 0; band < 4; ++band) {
        const int d = 72 * band;
        p.LeftOf(p.Selector(16, 26 + d, Kind::Control), std::string(1, names[2 * band]), Tone::Title, 3);
        p.RightOf(p.Selector(80, 26 + d, Kind::Control), std::string(1, names[2 * band + 1]), Tone::Title, 3);
        p.KeyText(16, 44 + d);
        p.KeyText(80, 44 + d);
        p.KeyText(16, 60 + d);
        p.KeyText(80, 60 + d);
        p.Text(kGutter, 46 + d, "Low", Align::Centre, Tone::Small);
        p.Text(kGutter, 62 + d, "High", Align::Centre, Tone::Small);
        if (band < 3)
            p.HLine(83 + d);
    }
    return p;
}

PanelLayout Oscilloscope()
{
    PanelLayout p("module_scope.png");
    p.Above(p.Knob(16, 24), "Input A");
    const int mode = p.Switch(60, 32);
    p.Above(p.Knob(80, 24), "Input B");
    p.Text(65, 22, "XY", Align::Centre, Tone::Small);
    p.Below(mode, "X+Y", Tone::Small, 1);
    p.Selector(16, 72, Kind::Audio);
    p.Selector(80, 72, Kind::Audio);
    p.Screen({9, 106, 119, 215});
    p.Above(p.Knob(16, 248), "Time");
    p.Above(p.Knob(80, 248), "Trigger");
    const int slope = p.Switch(60, 252);
    p.Edge(slope, false);
    p.Edge(slope, true);
    return p;
}

} // namespace

void AddToolPanels(std::vector<PanelLayout>& out)
{
    out.push_back(VoltageProc());
    out.push_back(LagAdder());
    out.push_back(SampleDelay());
    out.push_back(GateTools());
    out.push_back(Keyed());
    out.push_back(Oscilloscope());
}

} // namespace bitmapgen
