// The dispatch from a slot's module type to the builder of its panel, and
// the background picture of each type's panel.
#pragma once

class PanelBuilder;
namespace panels {
struct PanelLayoutTable;
}

using PanelBuildFn = void (*)(PanelBuilder& builder);

// The builder of a type; null for Empty and for types whose panel is not
// built yet.
PanelBuildFn PanelBuilderFor(int type);
// The layout table the type's builder walks; null for types without one.
const panels::PanelLayoutTable* PanelLayoutFor(int type);
// The number of the type's 128 x 300 background bitmap (entries 24..71); 0
// for Empty and for ids outside 0..55.
int PanelBackground(int type);
// Builds the panel of a slot holding `type`: Empty builds nothing; a type
// without a builder of its own shows its background alone, with no display
// controls and no highlight frames.
void BuildModulePanel(PanelBuilder& builder, int type);

// Builders.
void BuildOscillatorPanel(PanelBuilder& b);
void BuildLFOPanel(PanelBuilder& b);
void BuildLFO2Panel(PanelBuilder& b);
void BuildSHNoisePanel(PanelBuilder& b);
void BuildModDelayPanel(PanelBuilder& b);
void BuildSequencerPanel(PanelBuilder& b);
void BuildSeqSwitchPanel(PanelBuilder& b);
void BuildAudioSwitchPanel(PanelBuilder& b);
void BuildBeatSeqPanel(PanelBuilder& b);
void BuildSeqClockPanel(PanelBuilder& b);
void BuildDelayLinePanel(PanelBuilder& b);
void BuildBbdDelayPanel(PanelBuilder& b);
void BuildStereoBbdDelayPanel(PanelBuilder& b);
void BuildReverbPanel(PanelBuilder& b);
void BuildPhaserPanel(PanelBuilder& b);
void BuildOscWavetablePanel(PanelBuilder& b);
void BuildOscROMplerPanel(PanelBuilder& b);

// Amplifiers.
void BuildAmplifierPanel(PanelBuilder& b);
void BuildMixerPanel(PanelBuilder& b);
void BuildStereoMixerPanel(PanelBuilder& b);
void BuildBlenderPanel(PanelBuilder& b);
void BuildSignalProcPanel(PanelBuilder& b);

// Processors.
void BuildRingPanel(PanelBuilder& b);
void BuildAudioSHPanel(PanelBuilder& b);
void BuildHilbertPanel(PanelBuilder& b);
void BuildBitReducerPanel(PanelBuilder& b);
void BuildSaturatorPanel(PanelBuilder& b);

// Tools, gate tools and keyed modules.
void BuildVoltageProcPanel(PanelBuilder& b);
void BuildSampleDelayPanel(PanelBuilder& b);
void BuildLAGAdderPanel(PanelBuilder& b);
void BuildScopeToolPanel(PanelBuilder& b);
void BuildGateToolsPanel(PanelBuilder& b);
void BuildKeyGatePanel(PanelBuilder& b);
void BuildKeyModPanel(PanelBuilder& b);
void BuildKeySignalPanel(PanelBuilder& b);
// Envelopes.
void BuildEnvelopePanel(PanelBuilder& b);
void BuildEnvelope2Panel(PanelBuilder& b);
void BuildEnvelope4Panel(PanelBuilder& b);
void BuildLinEnvelopePanel(PanelBuilder& b);
// Oscillator family.
void BuildOscLinFMPanel(PanelBuilder& b);
void BuildOscFormantPanel(PanelBuilder& b);
void BuildOscillator2Panel(PanelBuilder& b);
void BuildNoisePanel(PanelBuilder& b);
// Filters, resonators and equalizers.
void BuildLadderK35Panel(PanelBuilder& b);
void BuildStereoLadderK35Panel(PanelBuilder& b);
void BuildCombPanel(PanelBuilder& b);
void BuildStereoCombPanel(PanelBuilder& b);
void BuildResonatorsPanel(PanelBuilder& b);
void BuildStereoResonatorsPanel(PanelBuilder& b);
void BuildEQ10Panel(PanelBuilder& b);
void BuildParaEQ5Panel(PanelBuilder& b);
// Analyzer and filter bank.
void BuildAnalyzerPanel(PanelBuilder& b);
void BuildFilterBankPanel(PanelBuilder& b);
