// Processors: Ring Mod, Audio S/H, Hilbert, Bit Reducer and Dual Saturator.
// Each panel's controls come from its layout table (editor/panels/layouts/),
// read with PanelLayout::Place; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/AudioSHLayout.h"
#include "editor/panels/layouts/BitReducerLayout.h"
#include "editor/panels/layouts/HilbertLayout.h"
#include "editor/panels/layouts/RingLayout.h"
#include "editor/panels/layouts/SaturatorLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Two ring modulators, A and B, each input 1 times input 2; one amount with
// two modulations.
PanelLayout RingMod()
{
    using F = RingFace;
    PanelLayout p("module_ring.png");
    p.Place(panels::kRingLayout);
    p.Text(32, 23, "Input 1");
    p.Text(96, 23, "Input 2");
    p.Text(kGutter, 39, "A", Align::Centre, Tone::Title);
    p.Text(kGutter, 93, "B", Align::Centre, Tone::Title);
    p.HLine(118);
    p.Above(p.Of(F::kAmount), "Amount");
    p.Above(p.Of(F::kAmountDepth1), "Mod 1");
    p.Above(p.Of(F::kAmountDepth2), "Mod 2");
    return p;
}

PanelLayout AudioSH()
{
    using F = AudioSHFace;
    PanelLayout p("module_audiosh.png");
    p.Place(panels::kAudioSHLayout);
    p.Text(32, 12, "Input");
    p.Text(96, 12, "Tonality");
    p.Above(p.Of(F::kPitch), "Pitch");
    p.Above(p.Of(F::kTune), "Tune");
    p.Text(29, 153, "Fixed");
    p.Text(29, 165, "on", Align::Centre, Tone::Small);
    p.Below(p.Of(F::kFixed), "off", Tone::Small, 1);
    p.Above(p.Of(F::kFixedValue), "Frequency");
    p.Stack(kGutter, 238, "Pitch", "Mod");
    return p;
}

// Inputs A and B on top, the quadrature generator in the middle, the two ring
// modulators at the bottom.
PanelLayout Hilbert()
{
    using F = HilbertFace;
    PanelLayout p("module_hilbert.png");
    p.Place(panels::kHilbertLayout);
    p.LeftOf(p.Of(F::kInputA), "Input A");
    p.LeftOf(p.Of(F::kInputB), "Input B");
    p.HLine(80);
    p.Above(p.Of(F::kFrequency), "Frequency");
    p.Above(p.Of(F::kFrequencyDepth), "Mod");
    const int generator = p.Of(F::kGenerator);
    p.LeftOf(generator, "off", Tone::Small, 2);
    p.RightOf(generator, "on", Tone::Small, 2);
    p.Below(generator, "Generator", Tone::Label, 2);
    p.HLine(200);
    p.Text(32, 216, "Input 1");
    p.Text(96, 216, "Input 2");
    p.Text(kGutter, 237, "Ring A", Align::Centre, Tone::Small);
    p.Text(kGutter, 275, "Ring B", Align::Centre, Tone::Small);
    return p;
}

// Channel A on the left, B on the right; each row's title between them.
PanelLayout BitReducer()
{
    using F = BitReducerFace;
    PanelLayout p("module_bitreducer.png");
    p.Place(panels::kBitReducerLayout);
    p.Above(p.Of(F::kGain), "A", Tone::Title);
    p.Above(p.Of(F::kGain + F::kChannelStride), "B", Tone::Title);
    p.Text(kGutter, 47, "Input");
    p.Text(kGutter, 108 + 11, "Scale");
    p.Text(kGutter, 168 + 11, "Bits");
    p.Stack(kGutter, 238, "Bits", "Mod");
    return p;
}

PanelLayout DualSaturator()
{
    using F = SaturatorFace;
    PanelLayout p("module_saturate.png");
    p.Place(panels::kSaturatorLayout);
    p.Above(p.Of(F::kGainA), "A", Tone::Title);
    p.Above(p.Of(F::kGainB), "B", Tone::Title);
    p.Text(kGutter, 35, "Input");
    p.Text(kGutter, 111, "Drive");
    p.Stack(kGutter, 170, "Drive", "Mod");
    p.Above(p.Of(F::kCompensateA), "Compensate");
    p.Above(p.Of(F::kCompensateB), "Compensate");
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
