/*
 * Builds the module library's catalogue from three fixed pieces: a compile-time table with one row
 * per type, the menu list of each category, and a reader for slot files. These are handed, with
 * the Empty set-up function, to one ModuleCatalog that is built the first time it is asked for.
 * Before that, a namespace-scope initializer calls the five shared table builders in one comma
 * expression. Their results are discarded, and only the trailing true is stored in a flag that
 * nothing reads. A compile-time check holds every row at the index equal to its id. A new type
 * needs a row at its id's position, an entry in exactly one menu list and, if it keeps a file, a
 * branch in the slot-file reader.
 */
#include "modules/ModuleRegistry.h"

#include "core/Module.h"
#include "dsp/AudioSHTables.h"
#include "dsp/OscTables.h"
#include "dsp/RealFft.h"
#include "dsp/SineTable.h"
#include "modules/ParamBlock.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/amplifiers/Amplifier.h"
#include "modules/amplifiers/Blender.h"
#include "modules/amplifiers/Mixer.h"
#include "modules/amplifiers/SignalProc.h"
#include "modules/amplifiers/StereoMixer.h"
#include "modules/effects/BbdDelay.h"
#include "modules/effects/DelayLine.h"
#include "modules/effects/Phaser.h"
#include "modules/effects/Reverb.h"
#include "modules/filters/Comb.h"
#include "modules/filters/EQ10.h"
#include "modules/filters/FilterBank.h"
#include "modules/filters/K35.h"
#include "modules/filters/Ladder.h"
#include "modules/filters/ParaEQ5.h"
#include "modules/filters/Resonators.h"
#include "modules/modulators/Envelope.h"
#include "modules/modulators/Envelope2.h"
#include "modules/modulators/Envelope4.h"
#include "modules/modulators/LFO.h"
#include "modules/modulators/LFO2.h"
#include "modules/modulators/LinEnvelope.h"
#include "modules/modulators/SHNoise.h"
#include "modules/oscillators/Noise.h"
#include "modules/oscillators/OscFormant.h"
#include "modules/oscillators/OscLinFM.h"
#include "modules/oscillators/OscROMpler.h"
#include "modules/oscillators/OscWavetable.h"
#include "modules/oscillators/Oscillator.h"
#include "modules/oscillators/Oscillator2.h"
#include "modules/processors/Analyzer.h"
#include "modules/processors/AudioSH.h"
#include "modules/processors/BitReducer.h"
#include "modules/processors/Hilbert.h"
#include "modules/processors/Ring.h"
#include "modules/processors/Saturator.h"
#include "modules/sequencers/AudioSwitch.h"
#include "modules/sequencers/BeatSeq.h"
#include "modules/sequencers/SeqClock.h"
#include "modules/sequencers/SeqSwitch.h"
#include "modules/sequencers/Sequencer.h"
#include "modules/tools/GateTools.h"
#include "modules/tools/KeyGate.h"
#include "modules/tools/KeyMod.h"
#include "modules/tools/KeySignal.h"
#include "modules/tools/LAGAdder.h"
#include "modules/tools/ModDelay.h"
#include "modules/tools/SampleDelay.h"
#include "modules/tools/ScopeTool.h"
#include "modules/tools/VoltageProc.h"

namespace {

// The process-wide tables the types read, made from constants, are built when
// the library is loaded, before any plug-in object: neither a patch build (a
// program change's, on its worker) nor the audio thread (a slot change runs
// in a process call) is the first to ask for one and wait for it.
[[maybe_unused]] const bool kSharedTablesBuilt =
    (sine::Table(), osc::GetWaveTables(), ash::Tables(), RealFft::Prepare(), OscFormant::PrepareTables(), true);

using KF = KeepFamily;

// The one table of module types. Per row: id, display name, short name,
// category, audio class, describe, parameter set-up, DSP class, extra
// parameters kept in the state, slot file data, family that keeps its values.
// The row alone gives a slot's type, category and audio class (a describe
// function adds ports, outputs and names); neither step switch carries the
// audio class, so a route-outputs request leaves the Audio Switch alone.
// A type without its functions yet is described with no ports and runs as a
// plain Module.
// clang-format off
constexpr ModuleTypeInfo kModuleTypes[kNumModuleTypes] = {
    {kTypeEmpty, "Empty", "Empty", kCategoryNone, false, nullptr, nullptr, nullptr, 0, false, KF::kNone},
    {kTypeOscillator, "Oscillator", "Osc-", kCategoryOscillators, true, DescribeOscillator, SetUpOscillatorParams, CreateModule<Oscillator>, 0, false, KF::kNone},
    {kTypeOscLinFM, "Osc. Lin.FM", "Osc-", kCategoryOscillators, true, DescribeOscLinFM, SetUpOscLinFMParams, CreateModule<OscLinFM>, 0, false, KF::kNone},
    {kTypeLadder, "Filter (Ladder)", "Flt-", kCategoryFilters, true, DescribeLadder, SetUpLadderParams, CreateModule<Ladder>, 0, false, KF::kMonoFilters},
    {kTypeK35, "Filter (K35)", "Flt-", kCategoryFilters, true, DescribeK35, SetUpK35Params, CreateModule<K35>, 0, false, KF::kMonoFilters},
    {kTypeAmplifier, "Amplifier", "Amp", kCategoryAmplifiers, true, DescribeAmplifier, SetUpAmplifierParams, CreateModule<Amplifier>, 0, false, KF::kNone},
    {kTypeMixer, "Mixer", "Mix", kCategoryAmplifiers, true, DescribeMixer, SetUpMixerParams, CreateModule<Mixer>, 0, false, KF::kNone},
    {kTypeRing, "Ring Mod", "Rng", kCategoryProcessors, true, DescribeRing, SetUpRingParams, CreateModule<Ring>, 0, false, KF::kNone},
    {kTypeAudioSH, "Audio S/H", "ASH", kCategoryProcessors, true, DescribeAudioSH, SetUpAudioSHParams, CreateModule<AudioSH>, 0, false, KF::kNone},
    {kTypeSignalProc, "Signal Proc.", "SP-", kCategoryAmplifiers, true, DescribeSignalProc, SetUpSignalProcParams, CreateModule<SignalProc>, 0, false, KF::kNone},
    {kTypeHilbert, "Hilbert", "H-", kCategoryProcessors, true, DescribeHilbert, SetUpHilbertParams, CreateModule<Hilbert>, 0, false, KF::kNone},
    {kTypeBlender, "Blender", "Bl-", kCategoryAmplifiers, true, DescribeBlender, SetUpBlenderParams, CreateModule<Blender>, 0, false, KF::kNone},
    {kTypeEnvelope2, "Dual Envelope", "Env", kCategoryModulators, false, DescribeEnvelope2, SetUpEnvelope2Params, CreateModule<Envelope2>, 0, false, KF::kNone},
    {kTypeLFO, "LFO", "LFO", kCategoryModulators, false, DescribeLFO, SetUpLFOParams, CreateModule<LFO>, 0, false, KF::kNone},
    {kTypeSHNoise, "Sample + Hold", "SH-", kCategoryModulators, true, DescribeSHNoise, SetUpSHNoiseParams, CreateModule<SHNoise>, 0, false, KF::kNone},
    {kTypeVoltageProc, "Voltage Proc.", "VP-", kCategoryTools, false, DescribeVoltageProc, SetUpVoltageProcParams, CreateModule<VoltageProc>, 0, false, KF::kNone},
    {kTypeSampleDelay, "Sample Delay", "SD-", kCategoryTools, true, DescribeSampleDelay, SetUpSampleDelayParams, CreateModule<SampleDelay>, 0, false, KF::kNone},
    {kTypeSequencer, "Sequencer", "SQ-", kCategorySequencers, false, DescribeSequencer, SetUpSequencerParams, CreateModule<Sequencer>, 0, false, KF::kNone},
    {kTypeSeqSwitch, "Seq. Switch", "SW-", kCategorySequencers, false, DescribeSeqSwitch, SetUpSeqSwitchParams, CreateModule<SeqSwitch>, 0, false, KF::kNone},
    {kTypeOscFormant, "Osc. Formant", "Osc-", kCategoryOscillators, true, DescribeOscFormant, SetUpOscFormantParams, CreateModule<OscFormant>, 0, false, KF::kNone},
    {kTypeAudioSwitch, "Audio Switch", "AS-", kCategorySequencers, false, DescribeAudioSwitch, SetUpAudioSwitchParams, CreateModule<AudioSwitch>, 0, false, KF::kNone},
    {kTypeLAGAdder, "LAG/Adder", "LA-", kCategoryTools, false, DescribeLAGAdder, SetUpLAGAdderParams, CreateModule<LAGAdder>, 0, false, KF::kNone},
    {kTypeGateTools, "Gate Tools", "GT", kCategoryTools, false, DescribeGateTools, SetUpGateToolsParams, CreateModule<GateTools>, 0, false, KF::kNone},
    {kTypeBeatSeq, "Beat Seq.", "BS-", kCategorySequencers, false, DescribeBeatSeq, SetUpBeatSeqParams, CreateModule<BeatSeq>, 0, false, KF::kNone},
    {kTypeEnvelope4, "Quad Envelope", "QEn", kCategoryModulators, false, DescribeEnvelope4, SetUpEnvelope4Params, CreateModule<Envelope4>, 0, false, KF::kNone},
    {kTypeOscillator2, "Dual Oscillator", "Osc-", kCategoryOscillators, true, DescribeOscillator2, SetUpOscillator2Params, CreateModule<Oscillator2>, 0, false, KF::kNone},
    {kTypeOscWavetable, "Wavetable Osc.", "Osc-", kCategoryOscillators, true, DescribeOscWavetable, SetUpOscWavetableParams, CreateModule<OscWavetable>, 0, true, KF::kNone},
    {kTypeComb, "Filter (Comb)", "Flt-", kCategoryFilters, true, DescribeComb, SetUpCombParams, CreateModule<Comb>, 0, false, KF::kMonoFilters},
    {kTypeLinEnvelope, "Dual Linear Env.", "Env", kCategoryModulators, false, DescribeLinEnvelope, SetUpLinEnvelopeParams, CreateModule<LinEnvelope>, 0, false, KF::kNone},
    {kTypeNoise, "Dual Noise", "Nz-", kCategoryOscillators, true, DescribeNoise, SetUpNoiseParams, CreateModule<Noise>, 0, false, KF::kNone},
    {kTypeResonators, "Resonators", "Rez", kCategoryFilters, true, DescribeResonators, SetUpResonatorsParams, CreateModule<Resonators>, 0, false, KF::kNone},
    {kTypeLFO2, "Dual LFO", "LFO", kCategoryModulators, false, DescribeLFO2, SetUpLFO2Params, CreateModule<LFO2>, 0, false, KF::kNone},
    {kTypeBbdDelay, "BBD Delay", "Dly", kCategoryEffects, true, DescribeBbdDelay, SetUpBbdDelayParams, CreateModule<BbdDelay>, 0, false, KF::kNone},
    {kTypeBitReducer, "Bit Reducer", "BR", kCategoryProcessors, true, DescribeBitReducer, SetUpBitReducerParams, CreateModule<BitReducer>, 0, false, KF::kNone},
    {kTypeDelayLine, "Dual Delay Line", "Dly", kCategoryEffects, true, DescribeDelayLine, SetUpDelayLineParams, CreateModule<DelayLine>, 0, false, KF::kNone},
    {kTypeReverb, "Reverb", "Rvb", kCategoryEffects, true, DescribeReverb, SetUpReverbParams, CreateModule<Reverb>, 0, false, KF::kNone},
    {kTypeSaturator, "Dual Saturator", "Sat", kCategoryProcessors, true, DescribeSaturator, SetUpSaturatorParams, CreateModule<Saturator>, 0, false, KF::kNone},
    {kTypeEnvelope, "Envelope", "Env", kCategoryModulators, false, DescribeEnvelope, SetUpEnvelopeParams, CreateModule<Envelope>, 0, false, KF::kNone},
    {kTypeModDelay, "Mod.Delay/M2G", "M2G", kCategoryTools, false, DescribeModDelay, SetUpModDelayParams, CreateModule<ModDelay>, 0, false, KF::kNone},
    {kTypeEQ10, "Equalizer", "EQ", kCategoryFilters, true, DescribeEQ10, SetUpEQ10Params, CreateModule<EQ10>, 0, false, KF::kNone},
    {kTypeStereoLadder, "St.Filter (Ldr.)", "Flt-", kCategoryFilters, true, DescribeStereoLadder, SetUpLadderParams, CreateModule<StereoLadder>, 0, false, KF::kStereoFilters},
    {kTypeStereoK35, "St.Filter (K35)", "Flt-", kCategoryFilters, true, DescribeStereoK35, SetUpK35Params, CreateModule<StereoK35>, 0, false, KF::kStereoFilters},
    {kTypeStereoComb, "St.Filter (Comb)", "Flt-", kCategoryFilters, true, DescribeStereoComb, SetUpCombParams, CreateModule<StereoComb>, 0, false, KF::kStereoFilters},
    {kTypeStereoResonators, "St.Resonators", "Rez", kCategoryFilters, true, DescribeStereoResonators, SetUpResonatorsParams, CreateModule<StereoResonators>, 0, false, KF::kNone},
    {kTypeParaEQ5, "Parametric EQ", "EQ", kCategoryFilters, true, DescribeParaEQ5, SetUpParaEQ5Params, CreateModule<ParaEQ5>, 0, false, KF::kNone},
    {kTypeScopeTool, "Oscilloscope", "Scp", kCategoryTools, true, DescribeScopeTool, SetUpScopeToolParams, CreateModule<ScopeTool>, 0, false, KF::kNone},
    {kTypeStereoMixer, "St.Mixer", "Mix", kCategoryAmplifiers, true, DescribeStereoMixer, SetUpStereoMixerParams, CreateModule<StereoMixer>, 0, false, KF::kNone},
    {kTypePhaser, "Phaser", "Phz", kCategoryEffects, true, DescribePhaser, SetUpPhaserParams, CreateModule<Phaser>, 0, false, KF::kNone},
    {kTypeSeqClock, "Seq. Clock", "Clk", kCategorySequencers, false, DescribeSeqClock, SetUpSeqClockParams, CreateModule<SeqClock>, 0, false, KF::kNone},
    {kTypeAnalyzer, "Analyzer", "Aly", kCategoryProcessors, true, DescribeAnalyzer, SetUpAnalyzerParams, CreateModule<Analyzer>, 0, false, KF::kNone},
    {kTypeFilterBank, "Filter Bank", "FB-", kCategoryFilters, true, DescribeFilterBank, SetUpFilterBankParams, CreateModule<FilterBank>, 10, false, KF::kNone},
    {kTypeStereoBbdDelay, "St.BBD Delay", "Dly", kCategoryEffects, true, DescribeStereoBbdDelay, SetUpBbdDelayParams, CreateModule<StereoBbdDelay>, 0, false, KF::kNone},
    {kTypeOscROMpler, "Sample Player", "Spl-", kCategoryOscillators, true, DescribeOscROMpler, SetUpOscROMplerParams, CreateModule<OscROMpler>, 3, true, KF::kNone},
    {kTypeKeyGate, "Keyed Gate", "Key", kCategoryTools, false, DescribeKeyGate, SetUpKeyBaseParams, CreateModule<KeyGate>, 8, false, KF::kNone},
    {kTypeKeyMod, "Keyed Mod.", "Key", kCategoryTools, false, DescribeKeyMod, SetUpKeyBaseParams, CreateModule<KeyMod>, 8, false, KF::kNone},
    {kTypeKeySignal, "Keyed Signal", "Key", kCategoryTools, true, DescribeKeySignal, SetUpKeyBaseParams, CreateModule<KeySignal>, 8, false, KF::kNone},
};
// clang-format on

constexpr bool RowsInIdOrder()
{
    // Walks every row and stops at the first one whose id differs from its position. Being
    // constexpr, it runs inside the static_assert below, at compile time. As the table stands it
    // returns true, which fixes the ids: kTypeEmpty is 0, kTypeOscillator 1, kTypeOscLinFM 2, and
    // so on up to kTypeKeySignal at 55. Swapping the Ladder and K35 rows would put K35's id, 4, at
    // index 3, and the loop would return false there.
    for (int i = 0; i < kNumModuleTypes; ++i)
        if (kModuleTypes[i].id != i)
            return false;
    // Reached only when all rows matched their positions.
    return true;
}
// Turns a misplaced row into a build error, so a type id can index kModuleTypes directly with no
// search. A new type's row must go at the position its id names, not merely anywhere in the table.
static_assert(RowsInIdOrder(), "every row of the table sits at its type id");

// Type ids of each category in the module menu's order.
const std::vector<int> kCategoryLists[kNumCategories] = {
    {kTypeEmpty},
    {kTypeOscillator, kTypeOscillator2, kTypeOscLinFM, kTypeOscFormant, kTypeOscWavetable, kTypeOscROMpler, kTypeNoise},
    {kTypeLadder, kTypeK35, kTypeComb, kTypeResonators, kTypeStereoLadder, kTypeStereoK35, kTypeStereoComb,
     kTypeStereoResonators, kTypeEQ10, kTypeParaEQ5, kTypeFilterBank},
    {kTypeAmplifier, kTypeMixer, kTypeStereoMixer, kTypeSignalProc, kTypeBlender},
    {kTypeRing, kTypeAudioSH, kTypeHilbert, kTypeBitReducer, kTypeSaturator, kTypeAnalyzer},
    {kTypeEnvelope, kTypeEnvelope2, kTypeEnvelope4, kTypeLinEnvelope, kTypeLFO, kTypeLFO2, kTypeSHNoise},
    {kTypeSequencer, kTypeBeatSeq, kTypeSeqSwitch, kTypeAudioSwitch, kTypeSeqClock},
    {kTypePhaser, kTypeBbdDelay, kTypeStereoBbdDelay, kTypeDelayLine, kTypeReverb},
    {kTypeVoltageProc, kTypeLAGAdder, kTypeSampleDelay, kTypeModDelay, kTypeGateTools, kTypeScopeTool, kTypeKeyGate,
     kTypeKeyMod, kTypeKeySignal},
};

// The files of the two types that keep one: a wave-table import, a sample.
void ReadSlotFile(int type, SlotFileData& file, const SlotFileRead& read)
{
    // Only the Wavetable Osc. and Sample Player rows set the slot-file flag, and these are the
    // only two types handled here. For any other type, Empty included, the call does nothing. The
    // wave-table branch works from the slot's file data alone, while the sample branch also gets
    // the read context. A third file-keeping type would need both its flag in the row and its own
    // branch here.
    if (type == kTypeOscWavetable)
        OscWavetable::ImportPending(file);
    else if (type == kTypeOscROMpler)
        OscROMpler::LoadSlotSample(file, read);
}

} // namespace

// Gives every caller the same catalogue. The function-local static is constructed on the first
// call, C++ makes concurrent first calls wait for that one construction, and the object lives
// until program exit, so the returned reference stays valid.
const ModuleCatalog& ModuleRegistry()
{
    // SetUpEmptyParams comes in separately because the Empty row's describe, set-up and create
    // entries are null. In the table, the stereo Ladder, K35, Comb, Resonators and BBD Delay rows
    // reuse the mono set-up functions with their own describe and DSP classes. The three keyed
    // types share SetUpKeyBaseParams. Only Filter Bank (10), Sample Player (3) and the keyed types
    // (8 each) keep extra parameters. The 56 ids in kCategoryLists cover each row exactly once,
    // each grouped with rows of its own category.
    static const ModuleCatalog catalog(kModuleTypes, SetUpEmptyParams, kCategoryLists, ReadSlotFile);
    // Returns a reference, so all callers share the one catalogue object.
    return catalog;
}
