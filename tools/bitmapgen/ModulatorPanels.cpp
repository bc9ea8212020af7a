// Modulators: the envelopes, LFO, Dual LFO, Sample + Hold and Mod.Delay/M2G.
// The control coordinates below move into each panel's layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place) when
// its editor panel is built; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/Envelope2Layout.h"
#include "editor/panels/layouts/Envelope4Layout.h"
#include "editor/panels/layouts/EnvelopeLayout.h"
#include "editor/panels/layouts/LFO2Layout.h"
#include "editor/panels/layouts/LFOLayout.h"
#include "editor/panels/layouts/ModDelayLayout.h"
#include "editor/panels/layouts/SHNoiseLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// The top of the placed control of a block parameter.
int TopOf(const PanelLayout& p, int param)
{
    return p.controls().at(static_cast<std::size_t>(p.Of(param))).y;
}

// Each stage's time or level on the left, its modulation depth on the right,
// the modulation input between them below.
PanelLayout Envelope()
{
    using F = EnvelopeFace;
    PanelLayout p("module_env.png");
    p.Place(panels::kEnvelopeLayout);
    p.Above(p.Of(F::kGateA), "Gate A");
    p.Above(p.Of(F::kGateB), "Gate B");
    const char* stages[4] = {"Attack", "Decay", "Sustain", "Release"};
    const int knobs[4] = {F::kAttack, F::kDecay, F::kSustain, F::kRelease};
    for (int i = 0; i < 4; ++i) {
        p.Above(p.Of(knobs[i]), stages[i]);
        p.Above(p.Of(knobs[i] + 1), "Mod");
    }
    return p;
}

// Envelope A on the left, B on the right; the stage names between them. The
// Dual Linear Env. shares the picture; its LED B sits a pixel higher, over
// the same socket.
PanelLayout DualEnvelope()
{
    using F = DualEnvelopeFace;
    PanelLayout p("module_env2.png");
    p.Place(panels::kEnvelope2Layout);
    p.Place(panels::kLinEnvelopeLayout);
    p.Above(p.Of(F::kGateA), "Gate A");
    p.Above(p.Of(F::kGateB), "Gate B");
    const char* stages[4] = {"Attack", "Decay", "Sustain", "Release"};
    for (int i = 0; i < 4; ++i)
        p.Text(kGutter, TopOf(p, F::kAttackA + 2 * i) + 11, stages[i]);
    return p;
}

// A and B above, C and D below, each a gate with attack and decay.
PanelLayout QuadEnvelope()
{
    using F = Envelope4Face;
    PanelLayout p("module_env4.png");
    p.Place(panels::kEnvelope4Layout);
    const char* gates[4] = {"Gate A", "Gate B", "Gate C", "Gate D"};
    for (int i = 0; i < 4; ++i)
        p.Above(p.Of(F::kGateA + i), gates[i]);
    for (int attack : {F::kAttackA, F::kAttackC})
        p.Text(kGutter, TopOf(p, attack) + 11, "Attack");
    for (int decay : {F::kDecayA, F::kDecayC})
        p.Text(kGutter, TopOf(p, decay) + 11, "Decay");
    p.HLine(150);
    return p;
}

PanelLayout LFO()
{
    using F = LFOFace;
    PanelLayout p("module_lfo.png");
    p.Place(panels::kLFOLayout);
    p.Above(p.Of(F::kWaveform), "Waveform");
    p.Above(p.Of(F::kShape), "Shape");
    p.Above(p.Of(F::kPhaseOffset), "Phase");
    p.Above(p.Of(F::kRate), "Rate");
    p.Above(p.Of(F::kLevel), "Level");
    p.Above(p.Of(F::kRateModDepth), "Mod");
    p.Above(p.Of(F::kLevelModDepth), "Mod");
    p.Above(p.Of(F::kTempoSync), "Tempo Sync", Tone::Label, 3);
    p.Above(p.Of(F::kRestart), "Restart", Tone::Label, 3);
    return p;
}

// LFO A on the left, B on the right; the row names between them.
PanelLayout DualLFO()
{
    using F = LFO2Face;
    PanelLayout p("module_lfo2.png");
    p.Place(panels::kLFO2Layout);
    p.Above(p.Of(F::kWaveformA), "Wave A", Tone::Title);
    p.Above(p.Of(F::kWaveformB), "Wave B", Tone::Title);
    const char* rows[2] = {"Rate", "Level"};
    for (int i = 0; i < 2; ++i)
        p.Text(kGutter, 75 + 56 * i, rows[i]);
    p.Stack(kGutter, 182, "Level", "Mod");
    p.Text(kGutter, 254, "Sync", Align::Centre, Tone::Small);
    p.Text(kGutter, 283, "Restart", Align::Centre, Tone::Small);
    return p;
}

// The noise levels above; below, channels A and B, each a clock rate, a
// trigger and the input it samples.
PanelLayout SampleHold()
{
    using F = SHNoiseFace;
    PanelLayout p("module_shnoise.png");
    p.Place(panels::kSHNoiseLayout);
    p.Above(p.Of(F::kWhiteLevel), "White Noise");
    p.Above(p.Of(F::kPinkLevel), "Pink Noise");
    p.HLine(91);
    p.Text(32, 100, "A", Align::Centre, Tone::Title);
    p.Text(96, 100, "B", Align::Centre, Tone::Title);
    p.Text(kGutter, 121, "Clock Rate");
    p.Above(p.Of(F::kTriggerA), "Trigger", Tone::Label, 3);
    p.Above(p.Of(F::kTriggerB), "Trigger", Tone::Label, 3);
    p.Above(p.Of(F::kInputA), "Input", Tone::Label, 3);
    p.Above(p.Of(F::kInputB), "Input", Tone::Label, 3);
    p.VLine(63, 134, 294);
    return p;
}

// The delay on top, the adder in the middle, the comparators at the bottom.
PanelLayout ModDelay()
{
    using F = ModDelayFace;
    PanelLayout p("module_moddly.png");
    p.Place(panels::kModDelayLayout);
    p.Above(p.Of(F::kDelayGain1), "Input 1");
    p.Above(p.Of(F::kDelayGain2), "Input 2");
    p.Text(kGutter, 30, "Delay", Align::Centre, Tone::Title);
    p.Above(p.Of(F::kDelayTime), "Time");
    p.Above(p.Of(F::kFeedback), "Feedback");
    p.HLine(146);
    p.Text(kGutter, 163, "Adder", Align::Centre, Tone::Title);
    p.HLine(217);
    p.Above(p.Of(F::kThresholdA), "M2G A", Tone::Title);
    p.Above(p.Of(F::kThresholdB), "M2G B", Tone::Title);
    p.Text(kGutter, 243, "\u2265", Align::Centre, Tone::Title); // each comparator: input at or above its threshold
    return p;
}

} // namespace

void AddModulatorPanels(std::vector<PanelLayout>& out)
{
    out.push_back(Envelope());
    out.push_back(DualEnvelope());
    out.push_back(QuadEnvelope());
    out.push_back(LFO());
    out.push_back(DualLFO());
    out.push_back(SampleHold());
    out.push_back(ModDelay());
}

} // namespace bitmapgen
