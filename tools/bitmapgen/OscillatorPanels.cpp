// Oscillators: Oscillator and Wavetable Osc. (one picture), Dual Oscillator,
// Osc. Lin.FM, Osc. Formant, Dual Noise and the sample player. A panel whose
// editor builder walks a layout table (editor/panels/layouts/) places its
// controls from that table and keeps only its labels and decor here; the
// others keep their coordinates here until their panels are built that way.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/NoiseLayout.h"
#include "editor/panels/layouts/OscFormantLayout.h"
#include "editor/panels/layouts/OscLinFMLayout.h"
#include "editor/panels/layouts/OscROMplerLayout.h"
#include "editor/panels/layouts/OscWavetableLayout.h"
#include "editor/panels/layouts/OscillatorLayout.h"
#include "editor/panels/layouts/Oscillator2Layout.h"

namespace bitmapgen {

namespace {

// The gutter between the two knob columns, centred on x 64.
constexpr int kGutter = 64;

// The top of the placed control of a block parameter.
int TopOf(const PanelLayout& p, int param)
{
    return p.controls().at(static_cast<std::size_t>(p.Of(param))).y;
}

// The shared title of two modulation-depth knobs in a row at knobY, in the
// gutter (the row above leaves no room for labels over the knobs).
void PitchModTitle(PanelLayout& p, int knobY, const std::string& title)
{
    p.Stack(kGutter, knobY + 6, title, "Mod");
}

// The gate restart's labels, each just over its control: gate, phase, phase
// modulation (clear of the coarse and fine values above them).
template <typename Face>
void PhaseLabels(PanelLayout& p)
{
    p.Above(p.Of(Face::kGate), "Gate");
    p.Above(p.Of(Face::kStartPhase), "Phase");
    p.Above(p.Of(Face::kPhaseMod), "Mod");
}

// Oscillator and Wavetable Osc. (its file field over the Oscillator's wave
// menu, its mode menu left of the position modulation) share this picture,
// so the row of width or position knobs carries only what both mean.
PanelLayout Oscillator()
{
    using F = OscillatorFace;
    PanelLayout p("module_osc.png");
    p.Field({14, 22, 78, 41});
    p.Place(panels::kOscillatorLayout);
    p.Share(panels::kOscWavetableLayout);
    p.Text(46, 11, "Wave");
    p.Text(100, 11, "Sync");
    p.HLine(46);
    p.Above(p.Of(F::kCoarse), "Coarse");
    p.Above(p.Of(F::kFine), "Fine");
    PhaseLabels<F>(p);
    p.Above(p.Of(F::kWidthModDepth), "Mod");
    PitchModTitle(p, 232, "Pitch");
    return p;
}

// Oscillator A on the left, B on the right; each row's title sits between them.
PanelLayout DualOscillator()
{
    using F = Oscillator2Face;
    PanelLayout p("module_osc2.png");
    p.Place(panels::kOscillator2Layout);
    p.Above(p.Of(F::kWaveA), "Wave A", Tone::Title);
    p.Above(p.Of(F::kWaveB), "Wave B", Tone::Title);
    const char* rows[3] = {"Coarse", "Fine", "Width"};
    const int knobs[3] = {F::kCoarseA, F::kFineA, F::kWidthA};
    for (int i = 0; i < 3; ++i)
        p.Text(kGutter, TopOf(p, knobs[i]) + 11, rows[i]);
    PitchModTitle(p, TopOf(p, F::kPitchModADepth), "Pitch");
    return p;
}

PanelLayout OscLinFM()
{
    using F = OscLinFMFace;
    PanelLayout p("module_osclinfm.png");
    p.Place(panels::kOscLinFMLayout);
    p.Text(47, 11, "Wave");
    p.Text(100, 11, "Sync");
    p.HLine(46);
    p.Above(p.Of(F::kCoarse), "Coarse");
    p.Above(p.Of(F::kFine), "Fine");
    PhaseLabels<F>(p);
    p.Text(30, 154, "FM Depth", Align::Centre, Tone::Small);
    p.Above(p.Of(F::kFmDepthModDepth), "Mod");
    PitchModTitle(p, TopOf(p, F::kPitchMod1Depth), "Pitch");
    return p;
}

// The formant and ratio knobs share one place; the mode menu sits above it,
// so its title reads upwards along the edge.
PanelLayout OscFormant()
{
    using F = OscFormantFace;
    PanelLayout p("module_oscformant.png");
    p.Place(panels::kOscFormantLayout);
    p.TextUpwards(8, 44, "Formant");
    p.Above(p.Of(F::kDamping), "Damping");
    p.HLine(72);
    p.Text(kGutter, 76, "Formant Mod", Align::Centre, Tone::Title);
    p.LeftOf(p.Of(F::kFormantModADepth), "A", Tone::Title);
    p.RightOf(p.Of(F::kFormantModBDepth), "B", Tone::Title);
    p.HLine(152);
    p.Above(p.Of(F::kCoarse), "Coarse");
    p.Above(p.Of(F::kFine), "Fine");
    p.HLine(216);
    p.Above(p.Of(F::kPitchMod1Depth), "Pitch Mod 1");
    p.Above(p.Of(F::kPitchMod2Depth), "Pitch Mod 2");
    return p;
}

// Pair A above pair B, white noise on the left, pink on the right.
PanelLayout DualNoise()
{
    using F = NoiseFace;
    PanelLayout p("module_noise.png");
    p.Place(panels::kNoiseLayout);
    for (int pair = 0; pair < 2; ++pair) {
        const int white = pair == 0 ? F::kWhiteALevel : F::kWhiteBLevel;
        p.Above(p.Of(white), "White");
        p.Above(p.Of(white + 1), "Pink");
        p.Text(kGutter, TopOf(p, white) - 11, pair == 0 ? "A" : "B", Align::Centre, Tone::Title);
        p.Above(p.Of(white + 2), "Mod");
        p.Above(p.Of(white + 3), "Mod");
    }
    p.HLine(152);
    p.VLine(63, 26, 148);
    p.VLine(63, 174, 294);
    return p;
}

// The sample player: the file field on top, the four sample points on small
// knobs named as the loop editor names them, the play meter between the
// start/end and loop rows. The loop editor opens over the lower part.
PanelLayout SamplePlayer()
{
    using F = OscROMplerFace;
    PanelLayout p("module_rompler.png");
    p.Field({13, 22, 115, 41});
    p.Place(panels::kOscROMplerLayout);
    const panels::PanelEntry& meter = panels::kSamplePlayMeter;
    p.Strip({meter.x, meter.y, meter.right, meter.bottom});
    p.Text(14, 11, "Sample", Align::Left);
    p.LeftOf(p.OfExtra(F::kPlayback), "Playback");
    p.HLine(64);
    p.Above(p.Of(F::kTune), "Tune");
    p.Above(p.Of(F::kStart), "START");
    p.Above(p.Of(F::kEnd), "END");
    p.Above(p.Of(F::kStartModDepth), "Start Mod");
    p.Above(p.Of(F::kLoopStart), "L.START");
    p.Above(p.Of(F::kLoopEnd), "L.END");
    PitchModTitle(p, 232, "Pitch");
    return p;
}

} // namespace

void AddOscillatorPanels(std::vector<PanelLayout>& out)
{
    out.push_back(Oscillator());
    out.push_back(DualOscillator());
    out.push_back(OscLinFM());
    out.push_back(OscFormant());
    out.push_back(DualNoise());
    out.push_back(SamplePlayer());
}

} // namespace bitmapgen
