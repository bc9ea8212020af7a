// Amplifiers: Amplifier, Mixer, St.Mixer, Blender and Signal Proc.
// The control coordinates below move into each panel's layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place) when
// its editor panel is built; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Inputs A and B with their levels, pans and pan modulation; the level
// modulation row shares the mode switch between its knobs ("A+B" down, "A|B"
// up).
PanelLayout Amplifier()
{
    PanelLayout p("module_amp.png");
    p.Above(p.Knob(16, 24), "Input A");
    p.Above(p.Knob(80, 24), "Input B");
    p.Selector(16, 72, Kind::Audio);
    p.Selector(80, 72, Kind::Audio);
    p.Knob(16, 92);
    p.Knob(80, 92);
    p.Text(kGutter, 103, "Pan");
    p.Knob(16, 148);
    p.Knob(80, 148);
    p.Stack(kGutter, 154, "Pan", "Mod");
    p.Selector(16, 196, Kind::Control);
    p.Selector(80, 196, Kind::Control);
    p.Above(p.Knob(16, 232), "Level Mod");
    const int mode = p.Switch(60, 238);
    p.Above(p.Knob(80, 232), "Level Mod");
    p.Text(65, 228, "A|B", Align::Centre, Tone::Small);
    p.Below(mode, "A+B", Tone::Small, 1);
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
    return p;
}

// Four channels of level, input and pan, numbered between their knobs; the
// output level below.
PanelLayout Mixer()
{
    PanelLayout p("module_mix.png");
    p.Text(24, 13, "Level");
    p.Text(kGutter, 13, "Input");
    p.Text(104, 13, "Pan");
    for (int n = 0; n < 4; ++n) {
        p.Knob(8, 24 + 56 * n);
        p.Knob(88, 24 + 56 * n);
        p.Below(p.Selector(48, 34 + 56 * n, Kind::Audio), std::to_string(n + 1), Tone::Title, 3);
    }
    p.Above(p.Knob(48, 248), "Output");
    return p;
}

// Four stereo pairs: left input, level, right input; the two output levels.
PanelLayout StereoMixer()
{
    PanelLayout p("module_stmix.png");
    p.Text(24, 13, "Left");
    p.Text(kGutter, 13, "Level");
    p.Text(104, 13, "Right");
    for (int n = 0; n < 4; ++n) {
        p.Selector(8, 34 + 56 * n, Kind::Audio);
        p.Knob(48, 24 + 56 * n);
        p.Selector(88, 34 + 56 * n, Kind::Audio);
    }
    p.Knob(16, 248);
    p.Knob(80, 248);
    p.Text(kGutter, 259, "Output");
    return p;
}

// Two blenders, A above B: input 1 and input 2, the blend between them and
// its modulation.
PanelLayout Blender()
{
    PanelLayout p("module_blend.png");
    for (int half = 0; half < 2; ++half) {
        const int d = 152 * half;
        p.Above(p.Selector(16, 30 + d, Kind::Audio), "Input 1");
        p.Above(p.Selector(80, 30 + d, Kind::Audio), "Input 2");
        p.Above(p.Knob(80, 72 + d), "Blend");
        p.LeftOf(p.Selector(80, 118 + d, Kind::Control), "Mod");
        p.Text(32, 78 + d, half == 0 ? "A" : "B", Align::Centre, Tone::Big);
    }
    p.HLine(150);
    return p;
}

// Four channels in quarters, A and B above, C and D below; each an input,
// a level and the level's modulation.
PanelLayout SignalProc()
{
    PanelLayout p("module_sp.png");
    for (int half = 0; half < 2; ++half) {
        const int inputY = half == 0 ? 42 : 194;
        const int knobY = half == 0 ? 80 : 232;
        const int modY = half == 0 ? 128 : 280;
        p.Above(p.Selector(16, inputY, Kind::Audio), half == 0 ? "A" : "C", Tone::Title);
        p.Above(p.Selector(80, inputY, Kind::Audio), half == 0 ? "B" : "D", Tone::Title);
        p.Knob(16, knobY);
        p.Knob(80, knobY);
        p.Text(kGutter, knobY + 11, "Level");
        p.Selector(16, modY, Kind::Control);
        p.Selector(80, modY, Kind::Control);
        p.Text(kGutter, modY + 2, "Mod");
    }
    p.HLine(150);
    p.VLine(63, 8, 146);
    p.VLine(63, 156, 292);
    return p;
}

} // namespace

void AddAmplifierPanels(std::vector<PanelLayout>& out)
{
    out.push_back(Amplifier());
    out.push_back(Mixer());
    out.push_back(StereoMixer());
    out.push_back(Blender());
    out.push_back(SignalProc());
}

} // namespace bitmapgen
