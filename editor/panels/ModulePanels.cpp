/*
 * Maps each module type id to the layout table its panel is built from and, where a table has
 * Custom entries, to the function that makes those controls. kPanels holds one row per type id,
 * and a compile-time check confirms each row sits at its own id, so a lookup is a direct index.
 * PanelLayoutFor and BuildModulePanel both go through RowOf, which returns null for ids outside
 * the table. BuildModulePanel passes the row's table and custom function to PanelBuilder::Build.
 * The Ladder and K35 types, and each mono filter and its stereo form, point to shared tables.
 */
#include "editor/panels/ModulePanels.h"

#include <array>

#include "core/Constants.h"
#include "core/ModuleCatalog.h"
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

// Describes one type's panel. The type field must equal the row's index in kPanels, and layout is
// null for Empty.
struct PanelRow {
    int type;
    const panels::PanelLayoutTable* layout;
    // Stays null for rows whose tables have no Custom entries; Build then makes nothing for any
    // kCustom entry.
    PanelBuilder::CustomControlFn custom = nullptr; // for a table with Custom entries
};

// One row per module type id, in id order.
// clang-format off
constexpr std::array<PanelRow, kNumModuleTypes> kPanels{{
    {kTypeEmpty, nullptr},
    {kTypeOscillator, &panels::kOscillatorLayout},
    {kTypeOscLinFM, &panels::kOscLinFMLayout},
    {kTypeLadder, &panels::kLadderK35Layout},
    {kTypeK35, &panels::kLadderK35Layout},
    {kTypeAmplifier, &panels::kAmplifierLayout},
    {kTypeMixer, &panels::kMixerLayout},
    {kTypeRing, &panels::kRingLayout},
    {kTypeAudioSH, &panels::kAudioSHLayout},
    {kTypeSignalProc, &panels::kSignalProcLayout},
    {kTypeHilbert, &panels::kHilbertLayout},
    {kTypeBlender, &panels::kBlenderLayout},
    {kTypeEnvelope2, &panels::kEnvelope2Layout},
    {kTypeLFO, &panels::kLFOLayout},
    {kTypeSHNoise, &panels::kSHNoiseLayout},
    {kTypeVoltageProc, &panels::kVoltageProcLayout},
    {kTypeSampleDelay, &panels::kSampleDelayLayout},
    {kTypeSequencer, &panels::kSequencerLayout},
    {kTypeSeqSwitch, &panels::kSeqSwitchLayout},
    {kTypeOscFormant, &panels::kOscFormantLayout},
    {kTypeAudioSwitch, &panels::kAudioSwitchLayout},
    {kTypeLAGAdder, &panels::kLAGAdderLayout},
    {kTypeGateTools, &panels::kGateToolsLayout},
    {kTypeBeatSeq, &panels::kBeatSeqLayout, MakeBeatStepColumn},
    {kTypeEnvelope4, &panels::kEnvelope4Layout},
    {kTypeOscillator2, &panels::kOscillator2Layout},
    {kTypeOscWavetable, &panels::kOscWavetableLayout, MakeWaveTableControl},
    {kTypeComb, &panels::kCombLayout},
    {kTypeLinEnvelope, &panels::kLinEnvelopeLayout},
    {kTypeNoise, &panels::kNoiseLayout},
    {kTypeResonators, &panels::kResonatorsLayout},
    {kTypeLFO2, &panels::kLFO2Layout},
    {kTypeBbdDelay, &panels::kBbdDelayLayout},
    {kTypeBitReducer, &panels::kBitReducerLayout},
    {kTypeDelayLine, &panels::kDelayLineLayout},
    {kTypeReverb, &panels::kReverbLayout},
    {kTypeSaturator, &panels::kSaturatorLayout},
    {kTypeEnvelope, &panels::kEnvelopeLayout},
    {kTypeModDelay, &panels::kModDelayLayout},
    {kTypeEQ10, &panels::kEQ10Layout},
    {kTypeStereoLadder, &panels::kStereoLadderK35Layout},
    {kTypeStereoK35, &panels::kStereoLadderK35Layout},
    {kTypeStereoComb, &panels::kStereoCombLayout},
    {kTypeStereoResonators, &panels::kStereoResonatorsLayout},
    {kTypeParaEQ5, &panels::kParaEQ5Layout},
    {kTypeScopeTool, &panels::kScopeToolLayout, MakeScopeDisplay},
    {kTypeStereoMixer, &panels::kStereoMixerLayout},
    {kTypePhaser, &panels::kPhaserLayout},
    {kTypeSeqClock, &panels::kSeqClockLayout},
    {kTypeAnalyzer, &panels::kAnalyzerLayout},
    {kTypeFilterBank, &panels::kFilterBankLayout, MakeFilterBankControl},
    {kTypeStereoBbdDelay, &panels::kStereoBbdDelayLayout},
    {kTypeOscROMpler, &panels::kOscROMplerLayout, MakeSamplePlayerControl},
    {kTypeKeyGate, &panels::kKeyGateLayout, MakeKeyText},
    {kTypeKeyMod, &panels::kKeyModLayout, MakeKeyText},
    {kTypeKeySignal, &panels::kKeySignalLayout, MakeKeyText},
}};
// clang-format on

constexpr bool RowsInIdOrder()
{
    // Checks every row at compile time: if a row were left out, each row after it would sit one
    // index below its id, and the check would fail.
    for (int i = 0; i < kNumModuleTypes; ++i)
        if (kPanels[static_cast<std::size_t>(i)].type != i)
            return false;
    return true;
}
// A table that falls out of order stops the build, rather than letting RowOf return another type's
// row.
static_assert(RowsInIdOrder(), "every row of the table sits at its type id");

const PanelRow* RowOf(int type)
{
    // Negative ids, and ids at or past kNumModuleTypes, give null before the cast and the index
    // are reached.
    return type >= 0 && type < kNumModuleTypes ? &kPanels[static_cast<std::size_t>(type)] : nullptr;
}

} // namespace

const panels::PanelLayoutTable* PanelLayoutFor(int type)
{
    const PanelRow* row = RowOf(type);
    // Gives null both for an unknown id and for the Empty row, whose layout is null.
    return row ? row->layout : nullptr;
}

void BuildModulePanel(PanelBuilder& builder, int type)
{
    // Build runs only for a known type with a table, so Empty adds nothing, not even a background.
    if (const PanelRow* row = RowOf(type); row && row->layout)
        builder.Build(*row->layout, row->custom);
}
