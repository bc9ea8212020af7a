// Filters: ladder and K35 (mono and stereo), comb, resonators, the two
// equalizers, the analyzer (printed here with the filter bank it feeds). The
// controls come from each panel's layout table (editor/panels/layouts/);
// labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/AnalyzerLayout.h"
#include "editor/panels/layouts/CombLayout.h"
#include "editor/panels/layouts/EqualizerLayout.h"
#include "editor/panels/layouts/FilterBankLayout.h"
#include "editor/panels/layouts/LadderK35Layout.h"
#include "editor/panels/layouts/ResonatorsLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

const char* const kBandNames[panels::kAnalyzerBands] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};

// The top of the placed control of a block parameter.
int TopOf(const PanelLayout& p, int param)
{
    return p.controls().at(static_cast<std::size_t>(p.Of(param))).y;
}

// The two inputs' level titles (the stereo types run input 1 as the left
// channel and input 2 as the right) and the drive between them.
template <typename Face>
void InputTitles(PanelLayout& p, bool stereo)
{
    p.Above(p.Of(Face::kLevel1), stereo ? "Left" : "Input 1");
    p.Above(p.Of(Face::kLevel2), stereo ? "Right" : "Input 2");
}

// The title of the two modulation-depth knobs of the bottom row.
void ModTitle(PanelLayout& p, int depthParam, const std::string& title)
{
    p.Stack(kGutter, TopOf(p, depthParam) + 6, title, "Mod");
}

PanelLayout LadderK35(const char* file, const panels::PanelLayoutTable& table, bool stereo)
{
    using F = LadderK35Face;
    PanelLayout p(file);
    p.Place(table);
    InputTitles<F>(p, stereo);
    p.Above(p.Of(F::kDrive), "Drive");
    p.Above(p.Of(F::kResonance), "Resonance");
    p.Above(p.Of(F::kCutoff), "Cutoff");
    // Left of its knob's upper half: above it, it would sit on the resonance
    // value, level with the knob on the key tracking's title.
    const PanelControl& depth = p.controls().at(static_cast<std::size_t>(p.Of(F::kResonanceDepth)));
    p.Text(depth.x - 3, depth.y + 4, "Mod", Align::Right);
    p.Above(p.Of(F::kKeyTracking), "Key Tracking");
    ModTitle(p, F::kCutoffDepth1, "Cutoff");
    return p;
}

PanelLayout Comb(const char* file, const panels::PanelLayoutTable& table, bool stereo)
{
    using F = CombFace;
    PanelLayout p(file);
    p.Place(table);
    InputTitles<F>(p, stereo);
    p.Above(p.Of(F::kDrive), "Drive");
    p.Above(p.Of(F::kFeedback), "Feedback");
    p.Above(p.Of(F::kPitch), "Pitch");
    p.LeftOf(p.Of(F::kFeedbackDepth), "Mod");
    p.LeftOf(p.Of(F::kClear), "Clear");
    p.Above(p.Of(F::kKeyTracking), "Key Tracking");
    ModTitle(p, F::kPitchDepth1, "Pitch");
    return p;
}

// Three resonators around the mix knob: A left, B below, C right.
PanelLayout Resonators(const char* file, const panels::PanelLayoutTable& table, bool stereo)
{
    using F = ResonatorsFace;
    PanelLayout p(file);
    p.Place(table);
    InputTitles<F>(p, stereo);
    p.Above(p.Of(F::kMix), "Mix");
    p.LeftOf(p.Of(F::kPitchA), "A", Tone::Title);
    p.LeftOf(p.Of(F::kPitchB), "B", Tone::Title);
    p.RightOf(p.Of(F::kPitchC), "C", Tone::Title);
    p.Text(kGutter, TopOf(p, F::kPitchA) + 8, "Pitch", Align::Centre, Tone::Title);
    ModTitle(p, F::kPitchDepth1, "Pitch");
    return p;
}

// The equalizers' top row: two inputs with the mono/stereo switch between.
template <typename Face>
void EqualizerTop(PanelLayout& p, const panels::PanelLayoutTable& table)
{
    p.Place(table);
    p.Above(p.Of(Face::kLevel1), "Input 1");
    p.Above(p.Of(Face::kLevel2), "Input 2");
    p.Text(65, 22, "Stereo", Align::Centre, Tone::Small);
    p.Below(p.Of(Face::kChannelMode), "Mono", Tone::Small, 1);
}

// Ten gains: 16000 down to 1000 Hz on the left, 500 down to 30 Hz on the right.
PanelLayout EQ10()
{
    using F = EQ10Face;
    PanelLayout p("module_eq10.png");
    EqualizerTop<F>(p, panels::kEQ10Layout);
    p.Text(kGutter, 77, "Hz", Align::Centre, Tone::Title);
    const char* left[panels::kEqualizerRows] = {"16000", "8000", "4000", "2000", "1000"};
    const char* right[panels::kEqualizerRows] = {"500", "250", "125", "60", "30"};
    for (int i = 0; i < panels::kEqualizerRows; ++i) {
        p.RightOf(p.Of(F::kGain16000 + i), left[i], Tone::Small, 3);
        p.LeftOf(p.Of(F::kGain500 + i), right[i], Tone::Small, 3);
    }
    return p;
}

// Five bands, one per row: frequency on the left, gain on the right.
PanelLayout ParaEQ5()
{
    using F = ParaEQ5Face;
    PanelLayout p("module_para5.png");
    EqualizerTop<F>(p, panels::kParaEQ5Layout);
    for (int i = 0; i < panels::kEqualizerRows; ++i)
        p.Text(kGutter, TopOf(p, F::kFrequency1 + 2 * i) + 8, std::to_string(i + 1), Align::Centre, Tone::Title);
    p.TextUpwards(10, 190, "Frequency");
    p.TextUpwards(118, 190, "Gain");
    return p;
}

// The double switch's title and its two positions.
void DoubleTitles(PanelLayout& p, int twice)
{
    p.Text(24, 211, "Double");
    p.Text(24, 224, "on", Align::Centre, Tone::Small);
    p.Below(twice, "off", Tone::Small, 1);
}

// Input and response on the left; the ten band pitches, outputs "A" to "J",
// in two columns.
PanelLayout Analyzer()
{
    using F = AnalyzerFace;
    PanelLayout p("module_analyze.png");
    p.Place(panels::kAnalyzerLayout);
    p.Above(p.Of(F::kLevel), "Input");
    p.Above(p.Of(F::kResponse), "Response");
    DoubleTitles(p, p.Of(F::kDouble));
    for (int k = 0; k < panels::kAnalyzerBands; ++k)
        p.RightOf(p.Of(F::kPitchA + k), kBandNames[k], Tone::Title, 2);
    p.VLine(45, 8, 292);
    return p;
}

// Input level and the stereo pair on the left; ten bands, each a pitch knob
// over its level input, named like the analyzer outputs that the set menu
// connects to them.
PanelLayout FilterBank()
{
    using F = FilterBankFace;
    PanelLayout p("module_filterbank.png");
    p.Place(panels::kFilterBankLayout);
    p.Above(p.Of(F::kLevel), "Input");
    p.Above(p.Of(F::kInputLeft), "Left");
    p.Above(p.Of(F::kInputRight), "Right");
    p.Stack(24, 138, "Pitch", "Shift");
    DoubleTitles(p, p.Of(F::kDouble));
    for (int k = 0; k < panels::kAnalyzerBands; ++k)
        p.RightOf(p.Of(F::kPitchA + k), kBandNames[k], Tone::Title, 2);
    const panels::PanelEntry& set = panels::kFilterBankSetEntry;
    p.Spot({set.x, set.y, set.right, set.bottom}, "Set");
    p.VLine(45, 8, 274);
    return p;
}

} // namespace

void AddFilterPanels(std::vector<PanelLayout>& out)
{
    out.push_back(LadderK35("module_filter.png", panels::kLadderK35Layout, false));
    out.push_back(LadderK35("module_stfilter.png", panels::kStereoLadderK35Layout, true));
    out.push_back(Comb("module_comb.png", panels::kCombLayout, false));
    out.push_back(Comb("module_stcomb.png", panels::kStereoCombLayout, true));
    out.push_back(Resonators("module_reso.png", panels::kResonatorsLayout, false));
    out.push_back(Resonators("module_streso.png", panels::kStereoResonatorsLayout, true));
    out.push_back(EQ10());
    out.push_back(ParaEQ5());
    out.push_back(Analyzer());
    out.push_back(FilterBank());
}

} // namespace bitmapgen
