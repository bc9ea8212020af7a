// Effects: Dual Delay Line, BBD Delay and St.BBD Delay, Reverb and Phaser.
// The control coordinates below move into each panel's layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place) when
// its editor panel is built; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Line A in the upper half, B in the lower.
PanelLayout DualDelayLine()
{
    PanelLayout p("module_delayline.png");
    for (int half = 0; half < 2; ++half) {
        const int d = 148 * half;
        p.Above(p.Selector(16, 24 + d, Kind::Audio), "Input", Tone::Label, half == 0 ? 2 : 3);
        p.Above(p.Knob(80, 24 + d), "Time");
        p.Text(kGutter, 36 + d, half == 0 ? "A" : "B", Align::Centre, Tone::Big);
        p.Above(p.Selector(16, 64 + d, Kind::Gate), "Clear");
        p.Above(p.Knob(16, 100 + d), "Feed-forward");
        p.Above(p.Knob(80, 100 + d), "Feedback");
    }
    p.HLine(151);
    return p;
}

// The BBD panels; the stereo type runs input 1 as the left channel and input
// 2 as the right. The time knob's range menu sits beside it.
PanelLayout BbdDelay(const char* file, bool stereo)
{
    PanelLayout p(file);
    p.Above(p.Knob(16, 24), stereo ? "Left" : "Input 1");
    p.Above(p.Knob(80, 24), stereo ? "Right" : "Input 2");
    p.Selector(16, 72, Kind::Audio);
    p.Selector(80, 72, Kind::Audio);
    p.TextMenu(68, 94);
    p.Selector(80, 133, Kind::Gate);
    p.Above(p.Knob(16, 168), "Mod");
    p.Selector(16, 216, Kind::Control);
    p.Above(p.Knob(80, 168), "Feedback");
    p.Above(p.Knob(16, 248), "Mix");
    p.Above(p.Knob(80, 248), "Tone");
    p.Above(p.Knob(16, 104), "Time");
    p.Freeze(73, 115);
    return p;
}

// The mode switch between the two input levels: "Stereo" up, "Mono" down.
void StereoInputs(PanelLayout& p)
{
    p.Above(p.Knob(16, 24), "Left");
    const int mode = p.Switch(60, 32);
    p.Above(p.Knob(80, 24), "Right");
    p.Text(65, 22, "Stereo", Align::Centre, Tone::Small);
    p.Below(mode, "Mono", Tone::Small, 1);
    p.Selector(16, 72, Kind::Audio);
    p.Selector(80, 72, Kind::Audio);
}

PanelLayout Reverb()
{
    PanelLayout p("module_reverb.png");
    StereoInputs(p);
    p.Above(p.Knob(16, 104), "Pre-delay");
    p.Above(p.Knob(80, 104), "Size");
    p.Above(p.Knob(16, 176), "Damping");
    p.Above(p.Knob(80, 176), "Decay");
    p.Above(p.Knob(16, 248), "Width");
    p.Above(p.Knob(80, 248), "Mix");
    return p;
}

PanelLayout Phaser()
{
    PanelLayout p("module_phaser.png");
    StereoInputs(p);
    p.Above(p.Knob(16, 104), "Frequency");
    p.Above(p.SmallKnob(52, 126), "Spread");
    p.Above(p.Knob(80, 104), "Feedback");
    p.Above(p.Knob(16, 168), "Mod");
    p.Selector(16, 216, Kind::Control);
    p.Knob(80, 168);
    p.Text(100, 157, "LFO Rate");
    p.Above(p.Knob(16, 248), "Mix");
    p.Above(p.Knob(80, 248), "LFO Depth");
    return p;
}

} // namespace

void AddEffectPanels(std::vector<PanelLayout>& out)
{
    out.push_back(DualDelayLine());
    out.push_back(BbdDelay("module_delay.png", false));
    out.push_back(BbdDelay("module_stdelay.png", true));
    out.push_back(Reverb());
    out.push_back(Phaser());
}

} // namespace bitmapgen
