/*
 * Builds a test rig around a real plug-in object, driving only voice 0's slot-0 instance. The
 * constructor installs a hand-described feeder module in slot 17 before giving slot 0 its type, so
 * the source list that the type change rebuilds already holds the feeder's outputs. Parameter
 * setters, Connect, Select and Disconnect all write the plug-in's host records and then run its
 * change handler, so the module gets values the way a host would hand them over. Connect finds a
 * feeder output's position in the voice source list, points the selector there, and returns that
 * output's published value as the writable input.
 */
#include "modules/ModuleRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/Module.h"
#include "core/PolyVoice.h"
#include "core/Tarnvale.h"
#include "modules/faces/ModuleTypeIds.h"

namespace tv::test {

namespace {

// Any type other than Empty lists the feeder's outputs as sources; the feeder
// itself is a plain Module described by hand and never run.

} // namespace

ModuleRig::ModuleRig(int type, double sampleRate) : mEngine(sampleRate), mSampleRate(sampleRate)
{
    Tarnvale& plug = Plug();
    PolyVoice& voice = plug.Voice(0);

    ModuleDescriptor& feeder = plug.Descriptor(kFeederSlot);
    feeder.ResetDescription();
    feeder.type = kTypeVoltageProc;
    feeder.category = 0; // outside the run lists and the numbering
    feeder.master = 0;
    // Each of the four output kinds gets kFeedsPerKind outputs, which caps how many times Connect
    // can succeed per kind.
    feeder.audioOutputs = feeder.modOutputs = feeder.gateOutputs = feeder.syncOutputs = kFeedsPerKind;
    feeder.BuildNames();
    // The feeder has to be owned by the voice before SetModuleType runs, or its outputs would be
    // missing from the rebuilt source list.
    voice.SetOwnModule(kFeederSlot, std::make_unique<Module>(&feeder, &voice, &plug));

    plug.SetModuleType(kSlot, type, false, false); // rebuilds the sources, feeder included
    voice.key = 60;
    voice.pitch = 60 * 128;
    // This is read after the type is set, and Step relies on it; a length of 0 would turn off
    // every control tick.
    mBlockLength = plug.ControlBlockLength();
}

PolyVoice& ModuleRig::Voice()
{
    return Plug().Voice(0);
}

Module& ModuleRig::Get()
{
    return *Voice().OwnModule(kSlot);
}

void ModuleRig::SetParam(int i, double plain)
{
    // With kSlot 0, the host index is just the block index, so block parameter 3 is record 3.
    const int p = kSlot * kParamsPerSlot + i;
    Plug().GetParamEx(p)->Set(plain);
    // The record is stored first and the handler runs afterwards, the same order a host uses.
    Plug().OnParamChange(p);
}

void ModuleRig::SetExtraParam(int j, double plain)
{
    const int p = ExtraParamIndex(kSlot, j);
    Plug().GetParamEx(p)->Set(plain);
    Plug().OnParamChange(p);
}

int ModuleRig::ParamIndex(int selector) const
{
    // Negative selectors name extra parameters at selector + kParamsPerSlot; in the header's
    // -16..-1 range, -16 becomes extra parameter 0.
    return selector >= 0 ? kSlot * kParamsPerSlot + selector : ExtraParamIndex(kSlot, selector + kParamsPerSlot);
}

int ModuleRig::SelectorKind(int selector)
{
    const ModuleDescriptor& d = Plug().Descriptor(kSlot);
    // The kinds are tried in this order and the first port list that holds the selector wins, so
    // kSignalAudioOrMod is only reached when the plain audio, mod and gate lists miss.
    for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalAudioOrMod, kSignalSync}) {
        const std::vector<int>& ports = d.GetPortParams(kind);
        if (std::find(ports.begin(), ports.end(), selector) != ports.end())
            return kind;
    }
    // The failure is non-fatal; kSignalNone then makes Connect refuse the selector.
    ADD_FAILURE() << "parameter " << selector << " is not a source selector of type " << d.type;
    return kSignalNone;
}

double& ModuleRig::Connect(int selector)
{
    // On failure the caller still gets a writable reference, to this one dummy that every rig
    // shares.
    static double unused = 0.0;
    const int kind = SelectorKind(selector);
    // Selectors that take audio or mod are fed from the feeder's audio outputs.
    const int outKind = kind == kSignalAudioOrMod ? kSignalAudio : kind;
    if (kind == kSignalNone || mNextFeed[outKind] >= kFeedsPerKind) {
        ADD_FAILURE() << "cannot connect parameter " << selector;
        return unused;
    }
    const int k = mNextFeed[outKind]++;
    // The search uses the selector's own kind, since positions are counted within that kind's
    // list. Position 0 is "off", which is why a real feed must land above it.
    const int position =
        Plug().VoiceSources().PositionOfId(SignalSource::ModuleOutputId(kFeederSlot, outKind, k), kind);
    EXPECT_GT(position, 0);
    const int p = ParamIndex(selector);
    Plug().GetParamEx(p)->Set(position);
    Plug().OnParamChange(p);
    // Nothing ever runs the feeder, so a value written here stays put until the test changes it;
    // each new connection starts it at 0.
    double* value = Voice().OwnModule(kFeederSlot)->PublishedValue(outKind, k);
    *value = 0.0;
    return *value;
}

void ModuleRig::Select(int selector, const char* shortName)
{
    const int kind = SelectorKind(selector);
    const SourceList& list = Plug().VoiceSources();
    // This is a linear scan over the positions of the selector's kind, and the first entry whose
    // short name matches is chosen.
    for (int pos = 0; pos < list.CountOfKind(kind); ++pos) {
        const SignalSource* e = list.FindByPosition(pos, kind);
        if (e && std::strcmp(e->shortName, shortName) == 0) {
            const int p = ParamIndex(selector);
            Plug().GetParamEx(p)->Set(pos);
            Plug().OnParamChange(p);
            return;
        }
    }
    ADD_FAILURE() << "no source \"" << shortName << "\" for parameter " << selector;
}

void ModuleRig::Disconnect(int selector)
{
    const int p = ParamIndex(selector);
    Plug().GetParamEx(p)->Set(0.0);
    Plug().OnParamChange(p);
}

void ModuleRig::SetPitch(int finePitch)
{
    Voice().pitch = finePitch;
}

void ModuleRig::SetKey(int key)
{
    Voice().key = key;
}

void ModuleRig::Step()
{
    Module& m = Get();
    // Ticks come before samples 0, L, 2L and so on; with L = 44 they fall before samples 0, 44 and
    // 88.
    if (mBlockLength > 0 && mSamples % mBlockLength == 0)
        m.ControlTick(mSounding);
    m.ProcessSample();
    ++mSamples;
}

std::vector<double> ModuleRig::Run(long n, int kind, int index, const std::function<void(long)>& beforeSample)
{
    std::vector<double> out;
    // A zero or negative n yields an empty vector.
    out.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (long i = 0; i < n; ++i) {
        if (beforeSample)
            beforeSample(i);
        Step();
        // Element i is read after sample i, so it holds the value that sample published.
        out.push_back(Output(kind, index));
    }
    return out;
}

double ModuleRig::Output(int kind, int index)
{
    const double* v = Get().PublishedValue(kind, index);
    if (!v) {
        ADD_FAILURE() << "no output " << index << " of kind " << kind;
        return 0.0;
    }
    return *v;
}

} // namespace tv::test
