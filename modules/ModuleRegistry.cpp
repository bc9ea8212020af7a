#include "modules/ModuleRegistry.h"

#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/PolyVoice.h"
#include "core/Tarnvale.h"
#include "modules/ParamBlock.h"
#include "modules/amplifiers/Amplifier.h"
#include "modules/amplifiers/Mixer.h"
#include "modules/amplifiers/StereoMixer.h"
#include "modules/filters/Ladder.h"
#include "modules/modulators/Envelope.h"
#include "modules/oscillators/Oscillator.h"

namespace {

// id, display name, short name, category, audio class, describe, parameter set-up, DSP class.
// A type without its functions yet is described with no ports and runs as a plain Module.
const ModuleTypeInfo kModuleTypes[kModuleTypeCount] = {
    {0, "Empty", "Empty", 0, false, nullptr, nullptr, nullptr},
    {1, "Oscillator", "Osc-", 1, true, DescribeOscillator, SetUpOscillatorParams, CreateModule<Oscillator>},
    {2, "Osc. Lin.FM", "Osc-", 1, true, nullptr, nullptr, nullptr /* OscLinFM */},
    {3, "Filter (Ladder)", "Flt-", 2, true, DescribeLadder, SetUpLadderParams, CreateModule<Ladder>},
    {4, "Filter (K35)", "Flt-", 2, true, nullptr, nullptr, nullptr /* K35 */},
    {5, "Amplifier", "Amp", 3, true, DescribeAmplifier, SetUpAmplifierParams, CreateModule<Amplifier>},
    {6, "Mixer", "Mix", 3, true, DescribeMixer, SetUpMixerParams, CreateModule<Mixer>},
    {7, "Ring Mod", "Rng", 4, true, nullptr, nullptr, nullptr /* Ring */},
    {8, "Audio S/H", "ASH", 4, true, nullptr, nullptr, nullptr /* AudioSH */},
    {9, "Signal Proc.", "SP-", 3, true, nullptr, nullptr, nullptr /* SignalProc */},
    {10, "Hilbert", "H-", 4, true, nullptr, nullptr, nullptr /* Hilbert */},
    {11, "Blender", "Bl-", 3, true, nullptr, nullptr, nullptr /* Blender */},
    {12, "Dual Envelope", "Env", 5, false, nullptr, nullptr, nullptr /* Envelope2 */},
    {13, "LFO", "LFO", 5, false, nullptr, nullptr, nullptr /* LFO */},
    {14, "Sample + Hold", "SH-", 5, true, nullptr, nullptr, nullptr /* SHNoise */},
    {15, "Voltage Proc.", "VP-", 8, false, nullptr, nullptr, nullptr /* VoltageProc */},
    {16, "Sample Delay", "SD-", 8, true, nullptr, nullptr, nullptr /* SampleDelay */},
    {17, "Sequencer", "SQ-", 6, false, nullptr, nullptr, nullptr /* Sequencer */},
    {18, "Seq. Switch", "SW-", 6, false, nullptr, nullptr, nullptr /* SeqSwitch */},
    {19, "Osc. Formant", "Osc-", 1, true, nullptr, nullptr, nullptr /* OscFormant */},
    {20, "Audio Switch", "AS-", 6, false, nullptr, nullptr, nullptr /* AudioSwitch */},
    {21, "LAG/Adder", "LA-", 8, false, nullptr, nullptr, nullptr /* LAGAdder */},
    {22, "Gate Tools", "GT", 8, false, nullptr, nullptr, nullptr /* GateTools */},
    {23, "Beat Seq.", "BS-", 6, false, nullptr, nullptr, nullptr /* BeatSeq */},
    {24, "Quad Envelope", "QEn", 5, false, nullptr, nullptr, nullptr /* Envelope4 */},
    {25, "Dual Oscillator", "Osc-", 1, true, nullptr, nullptr, nullptr /* Oscillator2 */},
    {26, "Wavetable Osc.", "Osc-", 1, true, nullptr, nullptr, nullptr /* OscWavetable */},
    {27, "Filter (Comb)", "Flt-", 2, true, nullptr, nullptr, nullptr /* Comb */},
    {28, "Dual Linear Env.", "Env", 5, false, nullptr, nullptr, nullptr /* LinEnvelope */},
    {29, "Dual Noise", "Nz-", 1, true, nullptr, nullptr, nullptr /* Noise */},
    {30, "Resonators", "Rez", 2, true, nullptr, nullptr, nullptr /* Resonators */},
    {31, "Dual LFO", "LFO", 5, false, nullptr, nullptr, nullptr /* LFO2 */},
    {32, "BBD Delay", "Dly", 7, true, nullptr, nullptr, nullptr /* BbdDelay */},
    {33, "Bit Reducer", "BR", 4, true, nullptr, nullptr, nullptr /* BitReducer */},
    {34, "Dual Delay Line", "Dly", 7, true, nullptr, nullptr, nullptr /* DelayLine */},
    {35, "Reverb", "Rvb", 7, true, nullptr, nullptr, nullptr /* Reverb */},
    {36, "Dual Saturator", "Sat", 4, true, nullptr, nullptr, nullptr /* Saturator */},
    {37, "Envelope", "Env", 5, false, DescribeEnvelope, SetUpEnvelopeParams, CreateModule<Envelope>},
    {38, "Mod.Delay/M2G", "M2G", 8, false, nullptr, nullptr, nullptr /* ModDelay */},
    {39, "Equalizer", "EQ", 2, true, nullptr, nullptr, nullptr /* EQ10 */},
    {40, "St.Filter (Ldr.)", "Flt-", 2, true, DescribeStereoLadder, SetUpLadderParams, CreateModule<StereoLadder>},
    {41, "St.Filter (K35)", "Flt-", 2, true, nullptr, nullptr, nullptr /* StereoK35 */},
    {42, "St.Filter (Comb)", "Flt-", 2, true, nullptr, nullptr, nullptr /* StereoComb */},
    {43, "St.Resonators", "Rez", 2, true, nullptr, nullptr, nullptr /* StereoResonators */},
    {44, "Parametric EQ", "EQ", 2, true, nullptr, nullptr, nullptr /* ParaEQ5 */},
    {45, "Oscilloscope", "Scp", 8, true, nullptr, nullptr, nullptr /* ScopeTool */},
    {46, "St.Mixer", "Mix", 3, true, DescribeStereoMixer, SetUpStereoMixerParams, CreateModule<StereoMixer>},
    {47, "Phaser", "Phz", 7, true, nullptr, nullptr, nullptr /* Phaser */},
    {48, "Seq. Clock", "Clk", 6, false, nullptr, nullptr, nullptr /* SeqClock */},
    {49, "Analyzer", "Aly", 4, true, nullptr, nullptr, nullptr /* Analyzer */},
    {50, "Filter Bank", "FB-", 2, true, nullptr, nullptr, nullptr /* FilterBank */},
    {51, "St.BBD Delay", "Dly", 7, true, nullptr, nullptr, nullptr /* StereoBbdDelay */},
    {52, "Sample Player", "Spl-", 1, true, nullptr, nullptr, nullptr /* OscROMpler */},
    {53, "Keyed Gate", "Key", 8, false, nullptr, nullptr, nullptr /* KeyGate */},
    {54, "Keyed Mod.", "Key", 8, false, nullptr, nullptr, nullptr /* KeyMod */},
    {55, "Keyed Signal", "Key", 8, true, nullptr, nullptr, nullptr /* KeySignal */},
};

const char* const kCategoryNames[kNumCategories] = {"None",       "Oscillators", "Filters", "Amplifiers", "Processors",
                                                    "Modulators", "Sequencers",  "Effects", "Tools"};

} // namespace

const ModuleTypeInfo* ModuleType(int type)
{
    return (type >= 0 && type < kModuleTypeCount) ? &kModuleTypes[type] : nullptr;
}

const char* ModuleTypeName(int type)
{
    const ModuleTypeInfo* t = ModuleType(type);
    return t ? t->name : "";
}

const char* ModuleTypeShortName(int type)
{
    const ModuleTypeInfo* t = ModuleType(type);
    return t ? t->shortName : "";
}

int ModuleTypeCategory(int type)
{
    const ModuleTypeInfo* t = ModuleType(type);
    return t ? t->category : 0;
}

const char* ModuleCategoryName(int category)
{
    return (category >= 0 && category < kNumCategories) ? kCategoryNames[category] : "";
}

const std::vector<int>& ModuleCategoryList(int category)
{
    static const std::vector<int> kLists[kNumCategories] = {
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
    static const std::vector<int> kNone;
    return (category >= 0 && category < kNumCategories) ? kLists[category] : kNone;
}

void SetupSlotForType(ModuleDescriptor& desc, Tarnvale* plug, int slot, int type)
{
    desc.plug = plug;
    desc.slot = slot;
    const ModuleTypeInfo* t = ModuleType(type);
    if (!t)
        return;
    const int firstParam = slot * kParamsPerSlot;
    if (t->describe) {
        t->describe(desc);
    } else {
        desc.ResetDescription();
        desc.type = type;
        desc.category = t->category;
        desc.audioClass = t->audioClass;
        desc.BuildNames();
    }
    if (t->setUp)
        t->setUp(firstParam, plug);
    else
        SetUpEmptyParams(firstParam, plug);
}

Module* CreateModuleOfType(ModuleDescriptor* desc, PolyVoice* voice)
{
    const ModuleTypeInfo* t = ModuleType(desc->type);
    if (t && t->create)
        return t->create(desc, voice, desc->plug);
    return new Module(desc, voice, desc->plug);
}
