#include "editor/panels/ModulePanels.h"

#include <array>

#include "core/Constants.h"
#include "core/ModuleCatalog.h"
#include "editor/BitmapTable.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/OscillatorLayout.h"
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
    {kTypeAmplifier, kBitmapModuleAmp, nullptr},
    {kTypeMixer, kBitmapModuleMix, nullptr},
    {kTypeRing, kBitmapModuleRing, nullptr},
    {kTypeAudioSH, kBitmapModuleAudioSH, nullptr},
    {kTypeSignalProc, kBitmapModuleSp, nullptr},
    {kTypeHilbert, kBitmapModuleHilbert, nullptr},
    {kTypeBlender, kBitmapModuleBlend, nullptr},
    {kTypeEnvelope2, kBitmapModuleEnv2, nullptr},
    {kTypeLFO, kBitmapModuleLfo, nullptr},
    {kTypeSHNoise, kBitmapModuleSHNoise, nullptr},
    {kTypeVoltageProc, kBitmapModuleVp, nullptr},
    {kTypeSampleDelay, kBitmapModuleSmplDly, nullptr},
    {kTypeSequencer, kBitmapModuleSeq, nullptr},
    {kTypeSeqSwitch, kBitmapModuleSeqSw, nullptr},
    {kTypeOscFormant, kBitmapModuleOscFormant, nullptr},
    {kTypeAudioSwitch, kBitmapModuleSeqSw, nullptr},
    {kTypeLAGAdder, kBitmapModuleLag, nullptr},
    {kTypeGateTools, kBitmapModuleGate, nullptr},
    {kTypeBeatSeq, kBitmapModuleBeat, nullptr},
    {kTypeEnvelope4, kBitmapModuleEnv4, nullptr},
    {kTypeOscillator2, kBitmapModuleOsc2, nullptr},
    {kTypeOscWavetable, kBitmapModuleOsc, nullptr},
    {kTypeComb, kBitmapModuleComb, nullptr},
    {kTypeLinEnvelope, kBitmapModuleEnv2, nullptr},
    {kTypeNoise, kBitmapModuleNoise, nullptr},
    {kTypeResonators, kBitmapModuleReso, nullptr},
    {kTypeLFO2, kBitmapModuleLfo2, nullptr},
    {kTypeBbdDelay, kBitmapModuleDelay, nullptr},
    {kTypeBitReducer, kBitmapModuleBitReducer, nullptr},
    {kTypeDelayLine, kBitmapModuleDelayLine, nullptr},
    {kTypeReverb, kBitmapModuleReverb, nullptr},
    {kTypeSaturator, kBitmapModuleSaturate, nullptr},
    {kTypeEnvelope, kBitmapModuleEnv, nullptr},
    {kTypeModDelay, kBitmapModuleModDly, nullptr},
    {kTypeEQ10, kBitmapModuleEq10, nullptr},
    {kTypeStereoLadder, kBitmapModuleStFilter, nullptr},
    {kTypeStereoK35, kBitmapModuleStFilter, nullptr},
    {kTypeStereoComb, kBitmapModuleStComb, nullptr},
    {kTypeStereoResonators, kBitmapModuleStReso, nullptr},
    {kTypeParaEQ5, kBitmapModulePara5, nullptr},
    {kTypeScopeTool, kBitmapModuleScope, nullptr},
    {kTypeStereoMixer, kBitmapModuleStMix, nullptr},
    {kTypePhaser, kBitmapModulePhaser, nullptr},
    {kTypeSeqClock, kBitmapModuleSeqClk, nullptr},
    {kTypeAnalyzer, kBitmapModuleAnalyze, nullptr},
    {kTypeFilterBank, kBitmapModuleFilterBank, nullptr},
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
