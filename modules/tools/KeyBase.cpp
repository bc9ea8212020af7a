/*
 * Holds the state shared by the three keyboard splits. SetParam stores each channel's low and high
 * key, SetExtraInput resolves the channel inputs from the slot's extra parameters, and
 * SetKeySource gives the key pointer that Passes compares on every use. Derived modules call
 * PassChannels from their tick to fill their pending outputs. The set-up and describe functions
 * give all three the same parameters and ports, differing only in output kind and names.
 */
#include "modules/tools/KeyBase.h"

#include <cmath>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "framework/IParameter.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"

KeyBase::KeyBase(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host, int inputKind)
    : Module(desc, voice, host), mInputKind(inputKind)
{
}

void KeyBase::SetParam(unsigned idx, double value)
{
    // Every block parameter is a key number, floored and saturated. Indexes below kHighKey1
    // address the low keys directly, so the low keys must start at parameter 0; indexes from
    // kParamCount on are dropped.
    const std::int32_t key = SaturatingInt32(std::floor(value));
    if (idx < kHighKey1)
        mLowKeys[idx] = key;
    else if (idx < kParamCount)
        mHighKeys[idx - kHighKey1] = key;
}

void KeyBase::SetExtraInput(unsigned idx, double value)
{
    if (idx < kExtraCount)
        mInputs[idx] = ResolveInput(value, mInputKind);
}

void KeyBase::PassChannels(std::vector<double>& pending, bool withSum) const
{
    double sum = 0.0;
    for (int n = 0; n < kChannels; ++n) {
        // The input is read only after Passes has found it connected; a channel that does not pass
        // also adds 0 to the sum.
        const double v = Passes(n) ? *mInputs[n] : 0.0;
        pending[static_cast<std::size_t>(n)] = v;
        sum += v;
    }
    // With withSum, pending must hold at least kSum + 1 entries.
    if (withSum)
        pending[kSum] = sum;
}

void SetUpKeyBaseParams(int firstParam, ModuleHost& host)
{
    using enum KeyBase::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // Defaults of 0 and 127 over the range 0..127 let every key pass until a range is narrowed.
    for (int n = 0; n < KeyBase::kChannels; ++n) {
        b.Integer(kLowKey1 + n, 0.0, 0.0, 127.0);
        b.Integer(kHighKey1 + n, 127.0, 0.0, 127.0);
    }
    // The input selectors live in the slot's extra parameters; the source
    // rebuild fills in their choices.
    ParamBlock extras(host, ExtraParamIndex(firstParam / kParamsPerSlot, 0));
    // Extras kInput1 up to kExtraCount become selectors, counted from extra 0 of slot firstParam /
    // kParamsPerSlot.
    for (unsigned j = KeyBase::kInput1; j < KeyBase::kExtraCount; ++j)
        extras.Selector(static_cast<int>(j));
}

void DescribeKeyBase(ModuleDescriptor& d, int kind, const char* letters, std::initializer_list<const char*> names)
{
    const int outputs = static_cast<int>(names.size());
    // Any kind other than audio or modulation is described as gate outputs. The output count is
    // the number of names, so letters should match it in length.
    switch (kind) {
    case kSignalAudio:
        d.audioOutputs = outputs;
        std::strcpy(d.audioLetters, letters);
        d.audioOutputNames = names;
        break;
    case kSignalMod:
        d.modOutputs = outputs;
        std::strcpy(d.modLetters, letters);
        d.modOutputNames = names;
        break;
    default:
        d.gateOutputs = outputs;
        std::strcpy(d.gateLetters, letters);
        d.gateOutputNames = names;
        break;
    }
    d.paramsUsed = KeyBase::kParamCount;
    d.extraParamsUsed = KeyBase::kExtraCount;
    // Extra parameter j is port value j - 16.
    std::vector<int> ports;
    // Only the first kChannels extra parameters are listed as ports, all of the module's own kind.
    for (int j = 0; j < KeyBase::kChannels; ++j)
        ports.push_back(j - kParamsPerSlot);
    d.SetPortParams(kind, ports);
}
