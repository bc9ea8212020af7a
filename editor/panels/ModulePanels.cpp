#include "editor/panels/ModulePanels.h"

#include <array>

#include "core/Constants.h"
#include "core/ModuleCatalog.h"
#include "editor/BitmapTable.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/AmplifierLayout.h"
#include "editor/panels/layouts/AudioSHLayout.h"
#include "editor/panels/layouts/BbdDelayLayout.h"
#include "editor/panels/layouts/BeatSeqLayout.h"
#include "editor/panels/layouts/BitReducerLayout.h"
#include "editor/panels/layouts/BlenderLayout.h"
#include "editor/panels/layouts/DelayLineLayout.h"
#include "editor/panels/layouts/GateToolsLayout.h"
#include "editor/panels/layouts/HilbertLayout.h"
#include "editor/panels/layouts/KeyedLayout.h"
#include "editor/panels/layouts/LAGAdderLayout.h"
#include "editor/panels/layouts/LFO2Layout.h"
#include "editor/panels/layouts/LFOLayout.h"
#include "editor/panels/layouts/MixerLayout.h"
#include "editor/panels/layouts/ModDelayLayout.h"
#include "editor/panels/layouts/OscROMplerLayout.h"
#include "editor/panels/layouts/OscWavetableLayout.h"
#include "editor/panels/layouts/OscillatorLayout.h"
#include "editor/panels/layouts/PhaserLayout.h"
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
    {kTypeOscLinFM, kBitmapModuleOscLinFM, nullptr},
    {kTypeLadder, kBitmapModuleFilter, nullptr},
    {kTypeK35, kBitmapModuleFilter, nullptr},
    {kTypeAmplifier, panels::kAmplifierLayout.background, BuildAmplifierPanel, &panels::kAmplifierLayout},
    {kTypeMixer, panels::kMixerLayout.background, BuildMixerPanel, &panels::kMixerLayout},
    {kTypeRing, panels::kRingLayout.background, BuildRingPanel, &panels::kRingLayout},
    {kTypeAudioSH, panels::kAudioSHLayout.background, BuildAudioSHPanel, &panels::kAudioSHLayout},
    {kTypeSignalProc, panels::kSignalProcLayout.background, BuildSignalProcPanel, &panels::kSignalProcLayout},
    {kTypeHilbert, panels::kHilbertLayout.background, BuildHilbertPanel, &panels::kHilbertLayout},
    {kTypeBlender, panels::kBlenderLayout.background, BuildBlenderPanel, &panels::kBlenderLayout},
    {kTypeEnvelope2, kBitmapModuleEnv2, nullptr},
    {kTypeLFO, panels::kLFOLayout.background, BuildLFOPanel, &panels::kLFOLayout},
    {kTypeSHNoise, panels::kSHNoiseLayout.background, BuildSHNoisePanel, &panels::kSHNoiseLayout},
    {kTypeVoltageProc, panels::kVoltageProcLayout.background, BuildVoltageProcPanel, &panels::kVoltageProcLayout},
    {kTypeSampleDelay, panels::kSampleDelayLayout.background, BuildSampleDelayPanel, &panels::kSampleDelayLayout},
    {kTypeSequencer, panels::kSequencerLayout.background, BuildSequencerPanel, &panels::kSequencerLayout},
    {kTypeSeqSwitch, panels::kSeqSwitchLayout.background, BuildSeqSwitchPanel, &panels::kSeqSwitchLayout},
    {kTypeOscFormant, kBitmapModuleOscFormant, nullptr},
    {kTypeAudioSwitch, panels::kAudioSwitchLayout.background, BuildAudioSwitchPanel, &panels::kAudioSwitchLayout},
    {kTypeLAGAdder, panels::kLAGAdderLayout.background, BuildLAGAdderPanel, &panels::kLAGAdderLayout},
    {kTypeGateTools, panels::kGateToolsLayout.background, BuildGateToolsPanel, &panels::kGateToolsLayout},
    {kTypeBeatSeq, panels::kBeatSeqLayout.background, BuildBeatSeqPanel, &panels::kBeatSeqLayout},
    {kTypeEnvelope4, kBitmapModuleEnv4, nullptr},
    {kTypeOscillator2, kBitmapModuleOsc2, nullptr},
    {kTypeOscWavetable, panels::kOscWavetableLayout.background, BuildOscWavetablePanel, &panels::kOscWavetableLayout},
    {kTypeComb, kBitmapModuleComb, nullptr},
    {kTypeLinEnvelope, kBitmapModuleEnv2, nullptr},
    {kTypeNoise, kBitmapModuleNoise, nullptr},
    {kTypeResonators, kBitmapModuleReso, nullptr},
    {kTypeLFO2, panels::kLFO2Layout.background, BuildLFO2Panel, &panels::kLFO2Layout},
    {kTypeBbdDelay, panels::kBbdDelayLayout.background, BuildBbdDelayPanel, &panels::kBbdDelayLayout},
    {kTypeBitReducer, panels::kBitReducerLayout.background, BuildBitReducerPanel, &panels::kBitReducerLayout},
    {kTypeDelayLine, panels::kDelayLineLayout.background, BuildDelayLinePanel, &panels::kDelayLineLayout},
    {kTypeReverb, panels::kReverbLayout.background, BuildReverbPanel, &panels::kReverbLayout},
    {kTypeSaturator, panels::kSaturatorLayout.background, BuildSaturatorPanel, &panels::kSaturatorLayout},
    {kTypeEnvelope, kBitmapModuleEnv, nullptr},
    {kTypeModDelay, panels::kModDelayLayout.background, BuildModDelayPanel, &panels::kModDelayLayout},
    {kTypeEQ10, kBitmapModuleEq10, nullptr},
    {kTypeStereoLadder, kBitmapModuleStFilter, nullptr},
    {kTypeStereoK35, kBitmapModuleStFilter, nullptr},
    {kTypeStereoComb, kBitmapModuleStComb, nullptr},
    {kTypeStereoResonators, kBitmapModuleStReso, nullptr},
    {kTypeParaEQ5, kBitmapModulePara5, nullptr},
    {kTypeScopeTool, panels::kScopeToolLayout.background, BuildScopeToolPanel, &panels::kScopeToolLayout},
    {kTypeStereoMixer, panels::kStereoMixerLayout.background, BuildStereoMixerPanel, &panels::kStereoMixerLayout},
    {kTypePhaser, panels::kPhaserLayout.background, BuildPhaserPanel, &panels::kPhaserLayout},
    {kTypeSeqClock, panels::kSeqClockLayout.background, BuildSeqClockPanel, &panels::kSeqClockLayout},
    {kTypeAnalyzer, kBitmapModuleAnalyze, nullptr},
    {kTypeFilterBank, kBitmapModuleFilterBank, nullptr},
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
