#include "modules/ModuleRegistry.h"

#include "core/Module.h"
#include "modules/ParamBlock.h"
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

using KF = KeepFamily;

// The one table of module types. Per row: id, display name, short name,
// category, audio class, describe, parameter set-up, DSP class, extra
// parameters kept in the state, slot file data, family that keeps its values.
// A type without its functions yet is described with no ports and runs as a
// plain Module.
// clang-format off
constexpr ModuleTypeInfo kModuleTypes[kNumModuleTypes] = {
    {0, "Empty", "Empty", kCategoryNone, false, nullptr, nullptr, nullptr, 0, false, KF::kNone},
    {1, "Oscillator", "Osc-", kCategoryOscillators, true, DescribeOscillator, SetUpOscillatorParams, CreateModule<Oscillator>, 0, false, KF::kNone},
    {2, "Osc. Lin.FM", "Osc-", kCategoryOscillators, true, DescribeOscLinFM, SetUpOscLinFMParams, CreateModule<OscLinFM>, 0, false, KF::kNone},
    {3, "Filter (Ladder)", "Flt-", kCategoryFilters, true, DescribeLadder, SetUpLadderParams, CreateModule<Ladder>, 0, false, KF::kMonoFilters},
    {4, "Filter (K35)", "Flt-", kCategoryFilters, true, DescribeK35, SetUpK35Params, CreateModule<K35>, 0, false, KF::kMonoFilters},
    {5, "Amplifier", "Amp", kCategoryAmplifiers, true, DescribeAmplifier, SetUpAmplifierParams, CreateModule<Amplifier>, 0, false, KF::kNone},
    {6, "Mixer", "Mix", kCategoryAmplifiers, true, DescribeMixer, SetUpMixerParams, CreateModule<Mixer>, 0, false, KF::kNone},
    {7, "Ring Mod", "Rng", kCategoryProcessors, true, DescribeRing, SetUpRingParams, CreateModule<Ring>, 0, false, KF::kNone},
    {8, "Audio S/H", "ASH", kCategoryProcessors, true, DescribeAudioSH, SetUpAudioSHParams, CreateModule<AudioSH>, 0, false, KF::kNone},
    {9, "Signal Proc.", "SP-", kCategoryAmplifiers, true, DescribeSignalProc, SetUpSignalProcParams, CreateModule<SignalProc>, 0, false, KF::kNone},
    {10, "Hilbert", "H-", kCategoryProcessors, true, DescribeHilbert, SetUpHilbertParams, CreateModule<Hilbert>, 0, false, KF::kNone},
    {11, "Blender", "Bl-", kCategoryAmplifiers, true, DescribeBlender, SetUpBlenderParams, CreateModule<Blender>, 0, false, KF::kNone},
    {12, "Dual Envelope", "Env", kCategoryModulators, false, DescribeEnvelope2, SetUpEnvelope2Params, CreateModule<Envelope2>, 0, false, KF::kNone},
    {13, "LFO", "LFO", kCategoryModulators, false, DescribeLFO, SetUpLFOParams, CreateModule<LFO>, 0, false, KF::kNone},
    {14, "Sample + Hold", "SH-", kCategoryModulators, true, DescribeSHNoise, SetUpSHNoiseParams, CreateModule<SHNoise>, 0, false, KF::kNone},
    {15, "Voltage Proc.", "VP-", kCategoryTools, false, DescribeVoltageProc, SetUpVoltageProcParams, CreateModule<VoltageProc>, 0, false, KF::kNone},
    {16, "Sample Delay", "SD-", kCategoryTools, true, DescribeSampleDelay, SetUpSampleDelayParams, CreateModule<SampleDelay>, 0, false, KF::kNone},
    {17, "Sequencer", "SQ-", kCategorySequencers, false, DescribeSequencer, SetUpSequencerParams, CreateModule<Sequencer>, 0, false, KF::kNone},
    {18, "Seq. Switch", "SW-", kCategorySequencers, false, DescribeSeqSwitch, SetUpSeqSwitchParams, CreateModule<SeqSwitch>, 0, false, KF::kNone},
    {19, "Osc. Formant", "Osc-", kCategoryOscillators, true, DescribeOscFormant, SetUpOscFormantParams, CreateModule<OscFormant>, 0, false, KF::kNone},
    {20, "Audio Switch", "AS-", kCategorySequencers, false, DescribeAudioSwitch, SetUpAudioSwitchParams, CreateModule<AudioSwitch>, 0, false, KF::kNone},
    {21, "LAG/Adder", "LA-", kCategoryTools, false, DescribeLAGAdder, SetUpLAGAdderParams, CreateModule<LAGAdder>, 0, false, KF::kNone},
    {22, "Gate Tools", "GT", kCategoryTools, false, DescribeGateTools, SetUpGateToolsParams, CreateModule<GateTools>, 0, false, KF::kNone},
    {23, "Beat Seq.", "BS-", kCategorySequencers, false, DescribeBeatSeq, SetUpBeatSeqParams, CreateModule<BeatSeq>, 0, false, KF::kNone},
    {24, "Quad Envelope", "QEn", kCategoryModulators, false, DescribeEnvelope4, SetUpEnvelope4Params, CreateModule<Envelope4>, 0, false, KF::kNone},
    {25, "Dual Oscillator", "Osc-", kCategoryOscillators, true, DescribeOscillator2, SetUpOscillator2Params, CreateModule<Oscillator2>, 0, false, KF::kNone},
    {26, "Wavetable Osc.", "Osc-", kCategoryOscillators, true, DescribeOscWavetable, SetUpOscWavetableParams, CreateModule<OscWavetable>, 0, true, KF::kNone},
    {27, "Filter (Comb)", "Flt-", kCategoryFilters, true, DescribeComb, SetUpCombParams, CreateModule<Comb>, 0, false, KF::kMonoFilters},
    {28, "Dual Linear Env.", "Env", kCategoryModulators, false, DescribeLinEnvelope, SetUpLinEnvelopeParams, CreateModule<LinEnvelope>, 0, false, KF::kNone},
    {29, "Dual Noise", "Nz-", kCategoryOscillators, true, DescribeNoise, SetUpNoiseParams, CreateModule<Noise>, 0, false, KF::kNone},
    {30, "Resonators", "Rez", kCategoryFilters, true, DescribeResonators, SetUpResonatorsParams, CreateModule<Resonators>, 0, false, KF::kNone},
    {31, "Dual LFO", "LFO", kCategoryModulators, false, DescribeLFO2, SetUpLFO2Params, CreateModule<LFO2>, 0, false, KF::kNone},
    {32, "BBD Delay", "Dly", kCategoryEffects, true, DescribeBbdDelay, SetUpBbdDelayParams, CreateModule<BbdDelay>, 0, false, KF::kNone},
    {33, "Bit Reducer", "BR", kCategoryProcessors, true, DescribeBitReducer, SetUpBitReducerParams, CreateModule<BitReducer>, 0, false, KF::kNone},
    {34, "Dual Delay Line", "Dly", kCategoryEffects, true, DescribeDelayLine, SetUpDelayLineParams, CreateModule<DelayLine>, 0, false, KF::kNone},
    {35, "Reverb", "Rvb", kCategoryEffects, true, DescribeReverb, SetUpReverbParams, CreateModule<Reverb>, 0, false, KF::kNone},
    {36, "Dual Saturator", "Sat", kCategoryProcessors, true, DescribeSaturator, SetUpSaturatorParams, CreateModule<Saturator>, 0, false, KF::kNone},
    {37, "Envelope", "Env", kCategoryModulators, false, DescribeEnvelope, SetUpEnvelopeParams, CreateModule<Envelope>, 0, false, KF::kNone},
    {38, "Mod.Delay/M2G", "M2G", kCategoryTools, false, DescribeModDelay, SetUpModDelayParams, CreateModule<ModDelay>, 0, false, KF::kNone},
    {39, "Equalizer", "EQ", kCategoryFilters, true, DescribeEQ10, SetUpEQ10Params, CreateModule<EQ10>, 0, false, KF::kNone},
    {40, "St.Filter (Ldr.)", "Flt-", kCategoryFilters, true, DescribeStereoLadder, SetUpLadderParams, CreateModule<StereoLadder>, 0, false, KF::kStereoFilters},
    {41, "St.Filter (K35)", "Flt-", kCategoryFilters, true, DescribeStereoK35, SetUpK35Params, CreateModule<StereoK35>, 0, false, KF::kStereoFilters},
    {42, "St.Filter (Comb)", "Flt-", kCategoryFilters, true, DescribeStereoComb, SetUpCombParams, CreateModule<StereoComb>, 0, false, KF::kStereoFilters},
    {43, "St.Resonators", "Rez", kCategoryFilters, true, DescribeStereoResonators, SetUpResonatorsParams, CreateModule<StereoResonators>, 0, false, KF::kNone},
    {44, "Parametric EQ", "EQ", kCategoryFilters, true, DescribeParaEQ5, SetUpParaEQ5Params, CreateModule<ParaEQ5>, 0, false, KF::kNone},
    {45, "Oscilloscope", "Scp", kCategoryTools, true, DescribeScopeTool, SetUpScopeToolParams, CreateModule<ScopeTool>, 0, false, KF::kNone},
    {46, "St.Mixer", "Mix", kCategoryAmplifiers, true, DescribeStereoMixer, SetUpStereoMixerParams, CreateModule<StereoMixer>, 0, false, KF::kNone},
    {47, "Phaser", "Phz", kCategoryEffects, true, DescribePhaser, SetUpPhaserParams, CreateModule<Phaser>, 0, false, KF::kNone},
    {48, "Seq. Clock", "Clk", kCategorySequencers, false, DescribeSeqClock, SetUpSeqClockParams, CreateModule<SeqClock>, 0, false, KF::kNone},
    {49, "Analyzer", "Aly", kCategoryProcessors, true, DescribeAnalyzer, SetUpAnalyzerParams, CreateModule<Analyzer>, 0, false, KF::kNone},
    {50, "Filter Bank", "FB-", kCategoryFilters, true, DescribeFilterBank, SetUpFilterBankParams, CreateModule<FilterBank>, 10, false, KF::kNone},
    {51, "St.BBD Delay", "Dly", kCategoryEffects, true, DescribeStereoBbdDelay, SetUpBbdDelayParams, CreateModule<StereoBbdDelay>, 0, false, KF::kNone},
    {52, "Sample Player", "Spl-", kCategoryOscillators, true, DescribeOscROMpler, SetUpOscROMplerParams, CreateModule<OscROMpler>, 3, true, KF::kNone},
    {53, "Keyed Gate", "Key", kCategoryTools, false, DescribeKeyGate, SetUpKeyBaseParams, CreateModule<KeyGate>, 8, false, KF::kNone},
    {54, "Keyed Mod.", "Key", kCategoryTools, false, DescribeKeyMod, SetUpKeyBaseParams, CreateModule<KeyMod>, 8, false, KF::kNone},
    {55, "Keyed Signal", "Key", kCategoryTools, true, DescribeKeySignal, SetUpKeyBaseParams, CreateModule<KeySignal>, 8, false, KF::kNone},
};
// clang-format on

constexpr bool RowsInIdOrder()
{
    for (int i = 0; i < kNumModuleTypes; ++i)
        if (kModuleTypes[i].id != i)
            return false;
    return true;
}
static_assert(RowsInIdOrder(), "every row of the table sits at its type id");

// Type ids of each category in the module menu's order.
const std::vector<int> kCategoryLists[kNumCategories] = {
    {0},
    {1, 25, 2, 19, 26, 52, 29},
    {3, 4, 27, 30, 40, 41, 42, 43, 39, 44, 50},
    {5, 6, 46, 9, 11},
    {7, 8, 10, 33, 36, 49},
    {37, 12, 24, 28, 13, 31, 14},
    {17, 23, 18, 20, 48},
    {47, 32, 51, 34, 35},
    {15, 21, 16, 38, 22, 45, 53, 54, 55},
};

// The files of the two types that keep one: a wave-table import (26), a sample (52).
void ReadSlotFile(int type, SlotFileData& file, const std::string& wavFolder, bool chosen)
{
    if (type == 26)
        OscWavetable::ImportPending(file);
    else if (type == 52)
        OscROMpler::LoadSlotSample(file, wavFolder, chosen);
}

} // namespace

const ModuleCatalog& ModuleRegistry()
{
    static const ModuleCatalog catalog(kModuleTypes, SetUpEmptyParams, kCategoryLists, ReadSlotFile);
    return catalog;
}
