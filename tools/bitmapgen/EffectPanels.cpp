// Effects: Dual Delay Line, BBD Delay and St.BBD Delay, Reverb and Phaser.
// Each panel places its controls from its layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place); the
// labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/BbdDelayLayout.h"
#include "editor/panels/layouts/DelayLineLayout.h"
#include "editor/panels/layouts/PhaserLayout.h"
#include "editor/panels/layouts/ReverbLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Line A in the upper half, B in the lower.
PanelLayout DualDelayLine()
{
    using F = DelayLineFace;
    PanelLayout p("module_delayline.png");
    p.Place(panels::kDelayLineLayout);
    for (int half = 0; half < 2; ++half) {
        const int d = 148 * half;
        const int line = half * F::kLineStride;
        p.Above(p.Of(F::kInputA + line), "Input", Tone::Label, half == 0 ? 2 : 3);
        p.Above(p.Of(F::kTimeA + line), "Time");
        p.Text(kGutter, 36 + d, half == 0 ? "A" : "B", Align::Centre, Tone::Big);
        p.Above(p.Of(F::kClearA + line), "Clear");
        p.Above(p.Of(F::kFeedForwardA + line), "Feed-forward");
        p.Above(p.Of(F::kFeedbackA + line), "Feedback");
    }
    p.HLine(151);
    return p;
}

// The BBD panels; the stereo type runs input 1 as the left channel and input
// 2 as the right. The time knob's range menu sits beside it.
PanelLayout BbdDelay(const char* file, const panels::PanelLayoutTable& table, bool stereo)
{
    using F = BbdDelayFace;
    PanelLayout p(file);
    p.Place(table);
    p.Above(p.Of(F::kLevel1), stereo ? "Left" : "Input 1");
    p.Above(p.Of(F::kLevel2), stereo ? "Right" : "Input 2");
    p.Above(p.Of(F::kTimeModDepth), "Mod");
    p.Above(p.Of(F::kFeedback), "Feedback");
    p.Above(p.Of(F::kMix), "Mix");
    p.Above(p.Of(F::kTone), "Tone");
    p.Above(p.Of(F::kTime), "Time");
    return p;
}

// The input levels with the mode switch between them: "Stereo" up, "Mono"
// down.
void StereoInputs(PanelLayout& p, int levelL, int levelR, int mode)
{
    p.Above(p.Of(levelL), "Left");
    p.Above(p.Of(levelR), "Right");
    p.Text(65, 22, "Stereo", Align::Centre, Tone::Small);
    p.Below(p.Of(mode), "Mono", Tone::Small, 1);
}

PanelLayout Reverb()
{
    using F = ReverbFace;
    PanelLayout p("module_reverb.png");
    p.Place(panels::kReverbLayout);
    StereoInputs(p, F::kLevelL, F::kLevelR, F::kMode);
    p.Above(p.Of(F::kPreDelay), "Pre-delay");
    p.Above(p.Of(F::kSize), "Size");
    p.Above(p.Of(F::kDamping), "Damping");
    p.Above(p.Of(F::kDecay), "Decay");
    p.Above(p.Of(F::kWidth), "Width");
    p.Above(p.Of(F::kMix), "Mix");
    return p;
}

PanelLayout Phaser()
{
    using F = PhaserFace;
    PanelLayout p("module_phaser.png");
    p.Place(panels::kPhaserLayout);
    StereoInputs(p, F::kLevelL, F::kLevelR, F::kMode);
    p.Above(p.Of(F::kFrequency), "Frequency");
    p.Above(p.Of(F::kSpread), "Spread");
    p.Above(p.Of(F::kFeedback), "Feedback");
    p.Above(p.Of(F::kModDepth), "Mod");
    p.Text(100, 157, "LFO Rate");
    p.Above(p.Of(F::kMix), "Mix");
    p.Above(p.Of(F::kLfoDepth), "LFO Depth");
    return p;
}

} // namespace

void AddEffectPanels(std::vector<PanelLayout>& out)
{
    out.push_back(DualDelayLine());
    out.push_back(BbdDelay("module_delay.png", panels::kBbdDelayLayout, false));
    out.push_back(BbdDelay("module_stdelay.png", panels::kStereoBbdDelayLayout, true));
    out.push_back(Reverb());
    out.push_back(Phaser());
}

} // namespace bitmapgen
