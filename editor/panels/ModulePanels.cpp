#include "editor/panels/ModulePanels.h"

#include <array>

#include "core/Constants.h"
#include "core/ModuleCatalog.h"
#include "editor/BitmapTable.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/AnalyzerLayout.h"
#include "editor/panels/layouts/CombLayout.h"
#include "editor/panels/layouts/Envelope2Layout.h"
#include "editor/panels/layouts/Envelope4Layout.h"
#include "editor/panels/layouts/EnvelopeLayout.h"
#include "editor/panels/layouts/EqualizerLayout.h"
#include "editor/panels/layouts/FilterBankLayout.h"
#include "editor/panels/layouts/LadderK35Layout.h"
#include "editor/panels/layouts/NoiseLayout.h"
#include "editor/panels/layouts/OscFormantLayout.h"
#include "editor/panels/layouts/OscLinFMLayout.h"
#include "editor/panels/layouts/OscillatorLayout.h"
#include "editor/panels/layouts/Oscillator2Layout.h"
#include "editor/panels/layouts/ResonatorsLayout.h"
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
    {kTypeAmplifier, kBitmapModuleAmp, nullptr},
    {kTypeMixer, kBitmapModuleMix, nullptr},
    {kTypeRing, kBitmapModuleRing, nullptr},
    {kTypeAudioSH, kBitmapModuleAudioSH, nullptr},
    {kTypeSignalProc, kBitmapModuleSp, nullptr},
    {kTypeHilbert, kBitmapModuleHilbert, nullptr},
    {kTypeBlender, kBitmapModuleBlend, nullptr},
    {kTypeEnvelope2, panels::kEnvelope2Layout.background, BuildEnvelope2Panel, &panels::kEnvelope2Layout},
    {kTypeLFO, kBitmapModuleLfo, nullptr},
    {kTypeSHNoise, kBitmapModuleSHNoise, nullptr},
    {kTypeVoltageProc, kBitmapModuleVp, nullptr},
    {kTypeSampleDelay, kBitmapModuleSmplDly, nullptr},
    {kTypeSequencer, kBitmapModuleSeq, nullptr},
    {kTypeSeqSwitch, kBitmapModuleSeqSw, nullptr},
    {kTypeOscFormant, panels::kOscFormantLayout.background, BuildOscFormantPanel, &panels::kOscFormantLayout},
    {kTypeAudioSwitch, kBitmapModuleSeqSw, nullptr},
    {kTypeLAGAdder, kBitmapModuleLag, nullptr},
    {kTypeGateTools, kBitmapModuleGate, nullptr},
    {kTypeBeatSeq, kBitmapModuleBeat, nullptr},
    {kTypeEnvelope4, panels::kEnvelope4Layout.background, BuildEnvelope4Panel, &panels::kEnvelope4Layout},
    {kTypeOscillator2, panels::kOscillator2Layout.background, BuildOscillator2Panel, &panels::kOscillator2Layout},
    {kTypeOscWavetable, kBitmapModuleOsc, nullptr},
    {kTypeComb, panels::kCombLayout.background, BuildCombPanel, &panels::kCombLayout},
    {kTypeLinEnvelope, panels::kLinEnvelopeLayout.background, BuildLinEnvelopePanel, &panels::kLinEnvelopeLayout},
    {kTypeNoise, panels::kNoiseLayout.background, BuildNoisePanel, &panels::kNoiseLayout},
    {kTypeResonators, panels::kResonatorsLayout.background, BuildResonatorsPanel, &panels::kResonatorsLayout},
    {kTypeLFO2, kBitmapModuleLfo2, nullptr},
    {kTypeBbdDelay, kBitmapModuleDelay, nullptr},
    {kTypeBitReducer, kBitmapModuleBitReducer, nullptr},
    {kTypeDelayLine, kBitmapModuleDelayLine, nullptr},
    {kTypeReverb, kBitmapModuleReverb, nullptr},
    {kTypeSaturator, kBitmapModuleSaturate, nullptr},
    {kTypeEnvelope, panels::kEnvelopeLayout.background, BuildEnvelopePanel, &panels::kEnvelopeLayout},
    {kTypeModDelay, kBitmapModuleModDly, nullptr},
    {kTypeEQ10, panels::kEQ10Layout.background, BuildEQ10Panel, &panels::kEQ10Layout},
    {kTypeStereoLadder, panels::kStereoLadderK35Layout.background, BuildStereoLadderK35Panel, &panels::kStereoLadderK35Layout},
    {kTypeStereoK35, panels::kStereoLadderK35Layout.background, BuildStereoLadderK35Panel, &panels::kStereoLadderK35Layout},
    {kTypeStereoComb, panels::kStereoCombLayout.background, BuildStereoCombPanel, &panels::kStereoCombLayout},
    {kTypeStereoResonators, panels::kStereoResonatorsLayout.background, BuildStereoResonatorsPanel, &panels::kStereoResonatorsLayout},
    {kTypeParaEQ5, panels::kParaEQ5Layout.background, BuildParaEQ5Panel, &panels::kParaEQ5Layout},
    {kTypeScopeTool, kBitmapModuleScope, nullptr},
    {kTypeStereoMixer, kBitmapModuleStMix, nullptr},
    {kTypePhaser, kBitmapModulePhaser, nullptr},
    {kTypeSeqClock, kBitmapModuleSeqClk, nullptr},
    {kTypeAnalyzer, panels::kAnalyzerLayout.background, BuildAnalyzerPanel, &panels::kAnalyzerLayout},
    {kTypeFilterBank, panels::kFilterBankLayout.background, BuildFilterBankPanel, &panels::kFilterBankLayout},
    {kTypeStereoBbdDelay, kBitmapModuleStDelay, nullptr},
    {kTypeOscROMpler, kBitmapModuleRompler, nullptr},
    {kTypeKeyGate, kBitmapModuleKeyGate, nullptr},
    {kTypeKeyMod, kBitmapModuleKeyGate, nullptr},
    {kTypeKeySignal, kBitmapModuleKeyGate, nullptr},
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
