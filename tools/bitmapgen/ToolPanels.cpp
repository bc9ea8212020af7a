// Tools: Voltage Proc., LAG/Adder, Sample Delay, Gate Tools, the keyed modules
// (one picture) and the Oscilloscope. Each panel's controls come from its
// layout table (editor/panels/layouts/), read with PanelLayout::Place; labels
// and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/GateToolsLayout.h"
#include "editor/panels/layouts/KeyedLayout.h"
#include "editor/panels/layouts/LAGAdderLayout.h"
#include "editor/panels/layouts/SampleDelayLayout.h"
#include "editor/panels/layouts/ScopeToolLayout.h"
#include "editor/panels/layouts/VoltageProcLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// A and B above (input, scale, offset), C and D below (two inputs and a level).
PanelLayout VoltageProc()
{
    using F = VoltageProcFace;
    PanelLayout p("module_vp.png");
    p.Place(panels::kVoltageProcLayout);
    p.Above(p.Of(F::kInputA), "A", Tone::Title);
    p.Above(p.Of(F::kInputB), "B", Tone::Title);
    p.Text(kGutter, 67, "Scale");
    p.Text(kGutter, 127, "Offset");
    p.HLine(167);
    p.Above(p.Of(F::kInputC1), "C", Tone::Title);
    p.Above(p.Of(F::kInputD1), "D", Tone::Title);
    p.Text(kGutter, 243, "Level");
    p.VLine(63, 8, 163);
    p.VLine(63, 173, 292);
    return p;
}

// Two lags above, two two-input adders below.
PanelLayout LagAdder()
{
    using F = LAGAdderFace;
    PanelLayout p("module_lag.png");
    p.Place(panels::kLAGAdderLayout);
    p.Above(p.Of(F::kLagInputA), "LAG A", Tone::Title);
    p.Above(p.Of(F::kLagInputB), "LAG B", Tone::Title);
    p.Text(kGutter, 67, "Rate");
    p.HLine(111);
    p.Text(32, 120, "Adder C", Align::Centre, Tone::Title);
    p.Text(96, 120, "Adder D", Align::Centre, Tone::Title);
    p.Text(kGutter, 157, "Level 1");
    p.Text(kGutter, 243, "Level 2");
    return p;
}

// Six channels A to F, each an input and its delay.
PanelLayout SampleDelay()
{
    PanelLayout p("module_smpldly.png");
    p.Text(32, 11, "Input");
    p.Text(96, 11, "Delay");
    const char* names = "ABCDEF";
    for (int n = 0; n < SampleDelayFace::kChannels; ++n) {
        const int y = panels::SampleDelayRowY(n);
        p.Section({5, y - 8, 123, y + 22});
        p.Text(kGutter, y + 3, std::string(1, names[n]), Align::Centre, Tone::Title);
    }
    p.Place(panels::kSampleDelayLayout);
    return p;
}

// Two gate stretchers, two clock dividers and the four-input join.
PanelLayout GateTools()
{
    using F = GateToolsFace;
    PanelLayout p("module_gate.png");
    p.Place(panels::kGateToolsLayout);
    p.Above(p.Of(F::kGateA), "Gate A", Tone::Title);
    p.Above(p.Of(F::kGateB), "Gate B", Tone::Title);
    p.Text(kGutter, 67, "Length");
    p.Stack(kGutter, 114, "Length", "Mod");
    p.HLine(176);
    p.Above(p.Of(F::kClockC), "Clock Div C", Tone::Title);
    p.Above(p.Of(F::kClockD), "Clock Div D", Tone::Title);
    p.Text(kGutter, 243, "Clock Join E", Align::Centre, Tone::Title);
    return p;
}

// Keyed Gate, Keyed Mod. and Keyed Signal: channels A to H in four bands of
// two, each an input over its low and high key. The three share the picture;
// the Keyed Mod.'s table places the controls.
PanelLayout Keyed()
{
    PanelLayout p("module_keygate.png");
    const char* names = "ABCDEFGH";
    int selectors = 0;
    for (const panels::PanelEntry& e : panels::kKeyModLayout.entries) {
        if (e.widget == panels::Widget::kCustom) {
            p.KeyText(e.x, e.y);
            continue;
        }
        if (e.widget != panels::Widget::kSelector)
            continue;
        p.Place(panels::PanelLayoutTable{0, {&e, 1}});
        const int placed = static_cast<int>(p.controls().size()) - 1;
        const std::string name(1, names[selectors]);
        if (selectors++ % 2 == 0)
            p.LeftOf(placed, name, Tone::Title, 3);
        else
            p.RightOf(placed, name, Tone::Title, 3);
    }
    for (int band = 0; band < panels::kKeyedBands; ++band) {
        const int d = 72 * band;
        p.Text(kGutter, 46 + d, "Low", Align::Centre, Tone::Small);
        p.Text(kGutter, 62 + d, "High", Align::Centre, Tone::Small);
        if (band < panels::kKeyedBands - 1)
            p.HLine(83 + d);
    }
    return p;
}

PanelLayout Oscilloscope()
{
    using F = ScopeToolFace;
    PanelLayout p("module_scope.png");
    p.Place(panels::kScopeToolLayout);
    p.Screen({panels::kScopeScreen.l, panels::kScopeScreen.t, panels::kScopeScreen.r, panels::kScopeScreen.b});
    p.Above(p.Of(F::kGainA), "Input A");
    p.Above(p.Of(F::kGainB), "Input B");
    p.Text(65, 22, "XY", Align::Centre, Tone::Small);
    p.Below(p.Of(F::kMode), "X+Y", Tone::Small, 1);
    p.Above(p.Of(F::kTime), "Time");
    p.Above(p.Of(F::kTriggerLevel), "Trigger");
    const int slope = p.Of(F::kTriggerSlope);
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
