#include "editor/panels/ModulePanels.h"

#include <array>

#include "core/Constants.h"
#include "core/ModuleCatalog.h"
#include "editor/BitmapTable.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/AmplifierLayout.h"
#include "editor/panels/layouts/AnalyzerLayout.h"
#include "editor/panels/layouts/AudioSHLayout.h"
#include "editor/panels/layouts/BbdDelayLayout.h"
#include "editor/panels/layouts/BeatSeqLayout.h"
#include "editor/panels/layouts/BitReducerLayout.h"
#include "editor/panels/layouts/BlenderLayout.h"
#include "editor/panels/layouts/CombLayout.h"
#include "editor/panels/layouts/DelayLineLayout.h"
#include "editor/panels/layouts/Envelope2Layout.h"
#include "editor/panels/layouts/Envelope4Layout.h"
#include "editor/panels/layouts/EnvelopeLayout.h"
#include "editor/panels/layouts/EqualizerLayout.h"
#include "editor/panels/layouts/FilterBankLayout.h"
#include "editor/panels/layouts/GateToolsLayout.h"
#include "editor/panels/layouts/HilbertLayout.h"
#include "editor/panels/layouts/KeyedLayout.h"
#include "editor/panels/layouts/LAGAdderLayout.h"
#include "editor/panels/layouts/LFO2Layout.h"
#include "editor/panels/layouts/LFOLayout.h"
#include "editor/panels/layouts/LadderK35Layout.h"
#include "editor/panels/layouts/MixerLayout.h"
#include "editor/panels/layouts/ModDelayLayout.h"
#include "editor/panels/layouts/NoiseLayout.h"
#include "editor/panels/layouts/OscFormantLayout.h"
#include "editor/panels/layouts/OscLinFMLayout.h"
#include "editor/panels/layouts/OscROMplerLayout.h"
#include "editor/panels/layouts/OscWavetableLayout.h"
#include "editor/panels/layouts/Oscillator2Layout.h"
#include "editor/panels/layouts/OscillatorLayout.h"
#include "editor/panels/layouts/PhaserLayout.h"
#include "editor/panels/layouts/ResonatorsLayout.h"
#include "editor/panels/layouts/ReverbLayout.h"
#include "editor/panels/layouts/RingLayout.h"
#include "editor/panels/layouts/SHNoiseLayout.h"
#include "editor/panels/layouts/SampleDelayLayout.h"
#include "editor/panels/layouts/SaturatorLayout.h"
#include "editor/panels/layouts/ScopeToolLayout.h"
#include "editor/panels/layouts/SeqClockLayout.h"
#include "editor/panels/layouts/SequencerLayout.h"
#include "editor/panels/layouts/SignalProcLayout.h"
#include "editor/panels/layouts/StepSwitchLayout.h"
#include "editor/panels/layouts/StereoMixerLayout.h"
#include "editor/panels/layouts/VoltageProcLayout.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using namespace editor;

struct PanelRow {
    int type;
    int background;
    PanelBuildFn build;
    const panels::PanelLayoutTable* layout = nullptr; // the table the builder walks
};

// One row per module type id, in id order.
// clang-format off
constexpr std::array<PanelRow, kNumModuleTypes> kPanels{{
    {kTypeEmpty, 0, nullptr},
    {kTypeOscillator, panels::kOscillatorLayout.background, BuildOscillatorPanel, &panels::kOscillatorLayout},
    {kTypeOscLinFM, panels::kOscLinFMLayout.background, BuildOscLinFMPanel, &panels::kOscLinFMLayout},
    {kTypeLadder, panels::kLadderK35Layout.background, BuildLadderK35Panel, &panels::kLadderK35Layout},
    {kTypeK35, panels::kLadderK35Layout.background, BuildLadderK35Panel, &panels::kLadderK35Layout},
    {kTypeAmplifier, panels::kAmplifierLayout.background, BuildAmplifierPanel, &panels::kAmplifierLayout},
    {kTypeMixer, panels::kMixerLayout.background, BuildMixerPanel, &panels::kMixerLayout},
    {kTypeRing, panels::kRingLayout.background, BuildRingPanel, &panels::kRingLayout},
    {kTypeAudioSH, panels::kAudioSHLayout.background, BuildAudioSHPanel, &panels::kAudioSHLayout},
    {kTypeSignalProc, panels::kSignalProcLayout.background, BuildSignalProcPanel, &panels::kSignalProcLayout},
    {kTypeHilbert, panels::kHilbertLayout.background, BuildHilbertPanel, &panels::kHilbertLayout},
    {kTypeBlender, panels::kBlenderLayout.background, BuildBlenderPanel, &panels::kBlenderLayout},
    {kTypeEnvelope2, panels::kEnvelope2Layout.background, BuildEnvelope2Panel, &panels::kEnvelope2Layout},
    {kTypeLFO, panels::kLFOLayout.background, BuildLFOPanel, &panels::kLFOLayout},
    {kTypeSHNoise, panels::kSHNoiseLayout.background, BuildSHNoisePanel, &panels::kSHNoiseLayout},
    {kTypeVoltageProc, panels::kVoltageProcLayout.background, BuildVoltageProcPanel, &panels::kVoltageProcLayout},
    {kTypeSampleDelay, panels::kSampleDelayLayout.background, BuildSampleDelayPanel, &panels::kSampleDelayLayout},
    {kTypeSequencer, panels::kSequencerLayout.background, BuildSequencerPanel, &panels::kSequencerLayout},
    {kTypeSeqSwitch, panels::kSeqSwitchLayout.background, BuildSeqSwitchPanel, &panels::kSeqSwitchLayout},
    {kTypeOscFormant, panels::kOscFormantLayout.background, BuildOscFormantPanel, &panels::kOscFormantLayout},
    {kTypeAudioSwitch, panels::kAudioSwitchLayout.background, BuildAudioSwitchPanel, &panels::kAudioSwitchLayout},
    {kTypeLAGAdder, panels::kLAGAdderLayout.background, BuildLAGAdderPanel, &panels::kLAGAdderLayout},
    {kTypeGateTools, panels::kGateToolsLayout.background, BuildGateToolsPanel, &panels::kGateToolsLayout},
    {kTypeBeatSeq, panels::kBeatSeqLayout.background, BuildBeatSeqPanel, &panels::kBeatSeqLayout},
    {kTypeEnvelope4, panels::kEnvelope4Layout.background, BuildEnvelope4Panel, &panels::kEnvelope4Layout},
    {kTypeOscillator2, panels::kOscillator2Layout.background, BuildOscillator2Panel, &panels::kOscillator2Layout},
    {kTypeOscWavetable, panels::kOscWavetableLayout.background, BuildOscWavetablePanel, &panels::kOscWavetableLayout},
    {kTypeComb, panels::kCombLayout.background, BuildCombPanel, &panels::kCombLayout},
    {kTypeLinEnvelope, panels::kLinEnvelopeLayout.background, BuildLinEnvelopePanel, &panels::kLinEnvelopeLayout},
    {kTypeNoise, panels::kNoiseLayout.background, BuildNoisePanel, &panels::kNoiseLayout},
    {kTypeResonators, panels::kResonatorsLayout.background, BuildResonatorsPanel, &panels::kResonatorsLayout},
    {kTypeLFO2, panels::kLFO2Layout.background, BuildLFO2Panel, &panels::kLFO2Layout},
    {kTypeBbdDelay, panels::kBbdDelayLayout.background, BuildBbdDelayPanel, &panels::kBbdDelayLayout},
    {kTypeBitReducer, panels::kBitReducerLayout.background, BuildBitReducerPanel, &panels::kBitReducerLayout},
    {kTypeDelayLine, panels::kDelayLineLayout.background, BuildDelayLinePanel, &panels::kDelayLineLayout},
    {kTypeReverb, panels::kReverbLayout.background, BuildReverbPanel, &panels::kReverbLayout},
    {kTypeSaturator, panels::kSaturatorLayout.background, BuildSaturatorPanel, &panels::kSaturatorLayout},
    {kTypeEnvelope, panels::kEnvelopeLayout.background, BuildEnvelopePanel, &panels::kEnvelopeLayout},
    {kTypeModDelay, panels::kModDelayLayout.background, BuildModDelayPanel, &panels::kModDelayLayout},
    {kTypeEQ10, panels::kEQ10Layout.background, BuildEQ10Panel, &panels::kEQ10Layout},
    {kTypeStereoLadder, panels::kStereoLadderK35Layout.background, BuildStereoLadderK35Panel, &panels::kStereoLadderK35Layout},
    {kTypeStereoK35, panels::kStereoLadderK35Layout.background, BuildStereoLadderK35Panel, &panels::kStereoLadderK35Layout},
    {kTypeStereoComb, panels::kStereoCombLayout.background, BuildStereoCombPanel, &panels::kStereoCombLayout},
    {kTypeStereoResonators, panels::kStereoResonatorsLayout.background, BuildStereoResonatorsPanel, &panels::kStereoResonatorsLayout},
    {kTypeParaEQ5, panels::kParaEQ5Layout.background, BuildParaEQ5Panel, &panels::kParaEQ5Layout},
    {kTypeScopeTool, panels::kScopeToolLayout.background, BuildScopeToolPanel, &panels::kScopeToolLayout},
    {kTypeStereoMixer, panels::kStereoMixerLayout.background, BuildStereoMixerPanel, &panels::kStereoMixerLayout},
    {kTypePhaser, panels::kPhaserLayout.background, BuildPhaserPanel, &panels::kPhaserLayout},
    {kTypeSeqClock, panels::kSeqClockLayout.background, BuildSeqClockPanel, &panels::kSeqClockLayout},
    {kTypeAnalyzer, panels::kAnalyzerLayout.background, BuildAnalyzerPanel, &panels::kAnalyzerLayout},
    {kTypeFilterBank, panels::kFilterBankLayout.background, BuildFilterBankPanel, &panels::kFilterBankLayout},
    {kTypeStereoBbdDelay, panels::kStereoBbdDelayLayout.background, BuildStereoBbdDelayPanel, &panels::kStereoBbdDelayLayout},
    {kTypeOscROMpler, panels::kOscROMplerLayout.background, BuildOscROMplerPanel, &panels::kOscROMplerLayout},
    {kTypeKeyGate, panels::kKeyGateLayout.background, BuildKeyGatePanel, &panels::kKeyGateLayout},
    {kTypeKeyMod, panels::kKeyModLayout.background, BuildKeyModPanel, &panels::kKeyModLayout},
    {kTypeKeySignal, panels::kKeySignalLayout.background, BuildKeySignalPanel, &panels::kKeySignalLayout},
}};
// clang-format on

constexpr bool RowsInIdOrder()
{
    for (int i = 0; i < kNumModuleTypes; ++i)
        if (kPanels[static_cast<std::size_t>(i)].type != i)
            return false;
    return true;
}
static_assert(RowsInIdOrder(), "every row of the table sits at its type id");

bool Known(int type)
{
    return type >= 0 && type < kNumModuleTypes;
}

} // namespace

PanelBuildFn PanelBuilderFor(int type)
{
    return Known(type) ? kPanels[static_cast<std::size_t>(type)].build : nullptr;
}

const panels::PanelLayoutTable* PanelLayoutFor(int type)
{
    return Known(type) ? kPanels[static_cast<std::size_t>(type)].layout : nullptr;
}

int PanelBackground(int type)
{
    return Known(type) ? kPanels[static_cast<std::size_t>(type)].background : 0;
}

void BuildModulePanel(PanelBuilder& builder, int type)
{
    if (!Known(type) || type == kTypeEmpty)
        return;
    if (PanelBuildFn build = PanelBuilderFor(type)) {
        build(builder);
        return;
    }
    builder.Background(PanelBackground(type));
}
