// Filters: ladder and K35 (mono and stereo), comb, resonators, the two
// equalizers, the analyzer (printed here with the filter bank it feeds).
// The control coordinates below move into each panel's layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place) when
// its editor panel is built; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// The two inputs with their levels and the drive between them; the stereo
// types run input 1 as the left channel and input 2 as the right.
void InputPair(PanelLayout& p, bool stereo, bool drive)
{
    p.Above(p.Knob(16, 24), stereo ? "Left" : "Input 1");
    if (drive)
        p.Above(p.SmallKnob(52, 46), "Drive");
    p.Above(p.Knob(80, 24), stereo ? "Right" : "Input 2");
    p.Selector(16, 72, Kind::Audio);
    p.Selector(80, 72, Kind::Audio);
}

void ModRow(PanelLayout& p, const std::string& title)
{
    p.Knob(16, 232);
    p.Knob(80, 232);
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    p.Stack(kGutter, 238, title, "Mod");
}

PanelLayout LadderK35(const char* file, bool stereo)
{
    PanelLayout p(file);
    InputPair(p, stereo, true);
    p.TextMenu(3, 90);
    p.Above(p.Knob(80, 104), "Resonance");
    p.Above(p.Knob(16, 124), "Cutoff");
    p.Above(p.Knob(80, 160), "Mod");
    p.Above(p.SmallKnob(20, 188), "Key Tracking");
    p.Selector(80, 208, Kind::Control);
    ModRow(p, "Cutoff");
    return p;
}

PanelLayout Comb(const char* file, bool stereo)
{
    PanelLayout p(file);
    InputPair(p, stereo, true);
    p.TextMenu(3, 90);
    p.Above(p.Knob(80, 104), "Feedback");
    p.Above(p.Knob(16, 124), "Pitch");
    p.LeftOf(p.SmallKnob(84, 156), "Mod");
    p.Selector(80, 194, Kind::Control);
    p.LeftOf(p.Selector(80, 208, Kind::Gate), "Clear");
    p.Above(p.SmallKnob(20, 188), "Key Tracking");
    ModRow(p, "Pitch");
    return p;
}

// Three resonators around the mix knob: A left, B below, C right.
PanelLayout Resonators(const char* file, bool stereo)
{
    PanelLayout p(file);
    InputPair(p, stereo, false);
    p.Above(p.Knob(48, 88), "Mix");
    p.LeftOf(p.Knob(16, 128), "A", Tone::Title);
    p.LeftOf(p.Knob(48, 168), "B", Tone::Title);
    p.RightOf(p.Knob(80, 128), "C", Tone::Title);
    p.Text(kGutter, 136, "Pitch", Align::Centre, Tone::Title);
    ModRow(p, "Pitch");
    return p;
}

// The equalizers' top row: two inputs with the mono/stereo switch between.
void EqualizerTop(PanelLayout& p)
{
    p.Above(p.Knob(16, 24), "Input 1");
    const int mode = p.Switch(60, 32);
    p.Above(p.Knob(80, 24), "Input 2");
    p.Text(65, 22, "Stereo", Align::Centre, Tone::Small);
    p.Below(mode, "Mono", Tone::Small, 1);
    p.Selector(16, 72, Kind::Audio);
    p.Selector(80, 72, Kind::Audio);
}

// Ten gains: 16000 down to 1000 Hz on the left, 500 down to 30 Hz on the right.
PanelLayout EQ10()
{
    PanelLayout p("module_eq10.png");
    EqualizerTop(p);
    p.Text(kGutter, 77, "Hz", Align::Centre, Tone::Title);
    const char* left[5] = {"16000", "8000", "4000", "2000", "1000"};
    const char* right[5] = {"500", "250", "125", "60", "30"};
    for (int i = 0; i < 5; ++i) {
        p.RightOf(p.SmallKnob(12, 92 + 42 * i), left[i], Tone::Small, 3);
        p.LeftOf(p.SmallKnob(92, 92 + 42 * i), right[i], Tone::Small, 3);
    }
    return p;
}

// Five bands, one per row: frequency on the left, gain on the right.
PanelLayout ParaEQ5()
{
    PanelLayout p("module_para5.png");
    EqualizerTop(p);
    for (int i = 0; i < 5; ++i) {
        p.SmallKnob(20, 92 + 42 * i);
        p.SmallKnob(84, 92 + 42 * i);
        p.Text(kGutter, 100 + 42 * i, std::to_string(i + 1), Align::Centre, Tone::Title);
    }
    p.TextUpwards(10, 190, "Frequency");
    p.TextUpwards(118, 190, "Gain");
    return p;
}

// Input and response on the left; the ten band pitches, outputs "A" to "J",
// in two columns.
PanelLayout Analyzer()
{
    PanelLayout p("module_analyze.png");
    p.Above(p.Knob(8, 24), "Input");
    p.Selector(8, 72, Kind::Audio);
    p.Above(p.Knob(8, 160), "Response");
    const int twice = p.Switch(19, 234);
    p.Text(24, 211, "Double");
    p.Text(24, 224, "on", Align::Centre, Tone::Small);
    p.Below(twice, "off", Tone::Small, 1);
    const char* names = "ABCDEFGHIJ";
    for (int k = 0; k < 10; ++k) {
        const int x = k < 5 ? 52 : 92, y = 22 + 58 * (k % 5);
        p.RightOf(p.SmallKnob(x, y), std::string(1, names[k]), Tone::Title, 2);
    }
    p.VLine(45, 8, 292);
    return p;
}

// Input level and the stereo pair on the left; ten bands, each a pitch knob
// over its level input, named like the analyzer outputs that the set menu
// connects to them.
PanelLayout FilterBank()
{
    PanelLayout p("module_filterbank.png");
    p.Above(p.Knob(8, 24), "Input");
    p.Above(p.Selector(8, 88, Kind::Audio), "Left");
    p.Above(p.Selector(8, 120, Kind::Audio), "Right");
    p.Knob(8, 160);
    p.Stack(24, 138, "Pitch", "Shift");
    const int twice = p.Switch(19, 234);
    p.Text(24, 211, "Double");
    p.Text(24, 224, "on", Align::Centre, Tone::Small);
    p.Below(twice, "off", Tone::Small, 1);
    const char* names = "ABCDEFGHIJ";
    for (int k = 0; k < 10; ++k) {
        const int x = k < 5 ? 52 : 92, y = 10 + 58 * (k % 5);
        p.RightOf(p.SmallKnob(x, y), std::string(1, names[k]), Tone::Title, 2);
        p.Selector(x - 4, y + 38, Kind::Control);
    }
    p.Spot({8, 280, 40, 292}, "Set");
    p.VLine(45, 8, 274);
    return p;
}

} // namespace

void AddFilterPanels(std::vector<PanelLayout>& out)
{
    out.push_back(LadderK35("module_filter.png", false));
    out.push_back(LadderK35("module_stfilter.png", true));
    out.push_back(Comb("module_comb.png", false));
    out.push_back(Comb("module_stcomb.png", true));
    out.push_back(Resonators("module_reso.png", false));
    out.push_back(Resonators("module_streso.png", true));
    out.push_back(EQ10());
    out.push_back(ParaEQ5());
    out.push_back(Analyzer());
    out.push_back(FilterBank());
}

} // namespace bitmapgen
