// Amplifiers: Amplifier, Mixer, St.Mixer, Blender and Signal Proc. Each
// panel's controls come from its layout table (editor/panels/layouts/), read
// with PanelLayout::Place; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/AmplifierLayout.h"
#include "editor/panels/layouts/BlenderLayout.h"
#include "editor/panels/layouts/MixerLayout.h"
#include "editor/panels/layouts/SignalProcLayout.h"
#include "editor/panels/layouts/StereoMixerLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Inputs A and B with their levels, pans and pan modulation; the level
// modulation row shares the mode switch between its knobs ("A+B" down, "A|B"
// up).
PanelLayout Amplifier()
{
    using F = AmplifierFace;
    PanelLayout p("module_amp.png");
    p.Place(panels::kAmplifierLayout);
    p.Above(p.Of(F::kLevelA), "Input A");
    p.Above(p.Of(F::kLevelB), "Input B");
    p.Text(kGutter, 103, "Pan");
    p.Stack(kGutter, 154, "Pan", "Mod");
    p.Above(p.Of(F::kLevelDepthA), "Level Mod");
    p.Above(p.Of(F::kLevelDepthB), "Level Mod");
    p.Text(65, 228, "A|B", Align::Centre, Tone::Small);
    p.Below(p.Of(F::kMode), "A+B", Tone::Small, 1);
    return p;
}

// Four channels of level, input and pan, numbered between their knobs; the
// output level below.
PanelLayout Mixer()
{
    using F = MixerFace;
    PanelLayout p("module_mix.png");
    p.Place(panels::kMixerLayout);
    p.Text(24, 13, "Level");
    p.Text(kGutter, 13, "Input");
    p.Text(104, 13, "Pan");
    for (int n = 0; n < panels::kMixerChannels; ++n)
        p.Below(p.Of(F::kInput + F::kChannelStride * n), std::to_string(n + 1), Tone::Title, 3);
    p.Above(p.Of(F::kOutputLevel), "Output");
    return p;
}

// Four stereo pairs: left input, level, right input; the two output levels.
PanelLayout StereoMixer()
{
    PanelLayout p("module_stmix.png");
    p.Place(panels::kStereoMixerLayout);
    p.Text(24, 13, "Left");
    p.Text(kGutter, 13, "Level");
    p.Text(104, 13, "Right");
    p.Text(kGutter, 259, "Output");
    return p;
}

// Two blenders, A above B: input 1 and input 2, the blend between them and
// its modulation.
PanelLayout Blender()
{
    using F = BlenderFace;
    PanelLayout p("module_blend.png");
    p.Place(panels::kBlenderLayout);
    const unsigned inputs1[2] = {F::kInputA1, F::kInputB1};
    const unsigned inputs2[2] = {F::kInputA2, F::kInputB2};
    const unsigned blends[2] = {F::kBlendA, F::kBlendB};
    const unsigned mods[2] = {F::kBlendModA, F::kBlendModB};
    for (int half = 0; half < 2; ++half) {
        const int d = 152 * half;
        p.Above(p.Of(inputs1[half]), "Input 1");
        p.Above(p.Of(inputs2[half]), "Input 2");
        p.Above(p.Of(blends[half]), "Blend");
        p.LeftOf(p.Of(mods[half]), "Mod");
        p.Text(32, 78 + d, half == 0 ? "A" : "B", Align::Centre, Tone::Big);
    }
    p.HLine(150);
    return p;
}

// Four channels in quarters, A and B above, C and D below; each an input,
// a level and the level's modulation.
PanelLayout SignalProc()
{
    using F = SignalProcFace;
    PanelLayout p("module_sp.png");
    p.Place(panels::kSignalProcLayout);
    for (int half = 0; half < 2; ++half) {
        const int knobY = half == 0 ? 80 : 232;
        const int modY = half == 0 ? 128 : 280;
        p.Above(p.Of(panels::SignalProcParam(2 * half, F::kInput)), half == 0 ? "A" : "C", Tone::Title);
        p.Above(p.Of(panels::SignalProcParam(2 * half + 1, F::kInput)), half == 0 ? "B" : "D", Tone::Title);
        p.Text(kGutter, knobY + 11, "Level");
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
