/*
 * Implements a ModuleHost that serves one module instance from its own fields. The constructor
 * fills the descriptor through the registry, creates the instance for the host's voice (or with no
 * voice, as master), and gives it the sample rate, the key and pitch sources and every record's
 * default. Setters write the local record and then call the module directly. Selector positions
 * follow the host's own numbering: ResolveSource maps position p to feed p-1 of the kind, taken
 * from a plain array or, after UseFeeder, from a feeder module's published values, and maps one
 * position past the feeds to the voice trigger. Step copies the engine's timing and can optionally
 * run the tempo clock.
 */
#include "tests/modules/ModuleTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "core/Module.h"
#include "core/RunBinder.h"
#include "core/Settings.h"
#include "modules/ModuleRegistry.h"

namespace tv::test {

namespace {
// The voice trigger's selector position, past the feeds.
constexpr int kTriggerPosition = ModuleTestHost::kFeedsPerKind + 1;
} // namespace

void RecordingDisplay::Resize(int n)
{
    // Every vector is reset: values to 0, empty texts, all controls shown, no dirty counts and no
    // clicks waiting. Count() follows the size of hidden.
    const auto size = static_cast<std::size_t>(n);
    values.assign(size, 0.0);
    texts.assign(size, "");
    hidden.assign(size, false);
    dirty.assign(size, 0);
    clicked.assign(size, false);
}

ModuleTestHost::ModuleTestHost(int type, double sampleRate, bool master)
    : mSampleRate(sampleRate), mBlockLength(static_cast<int>(std::floor(sampleRate)) / 1000), mClock(sampleRate)
{
    const ModuleCatalog& modules = ModuleRegistry();
    modules.SetupSlot(mDesc, *this, kSlot, kTypeEmpty); // names the block's records
    // The second set-up, for the requested type, overwrites the Empty one made just before it.
    modules.SetupSlot(mDesc, *this, kSlot, type);
    mDesc.master = master ? 1 : 0;
    mDisplay.type = type;
    mModule = modules.Create(&mDesc, master ? nullptr : &mVoice, this);
    mModule->SetSampleRate(sampleRate);
    mModule->SetKeySource(&mKey);
    mModule->SetPitchSource(&mPitch);
    for (int i = 0; i < mDesc.paramsUsed && i < kParamsPerSlot; ++i)
        mModule->SetParam(static_cast<unsigned>(i), Record(i).GetDefault());
    for (int j = 0; j < mDesc.extraParamsUsed && j < kParamsPerSlot; ++j)
        mModule->SetExtraInput(static_cast<unsigned>(j), Param(ExtraParamIndex(kSlot, j))->GetDefault());
}

ModuleTestHost::~ModuleTestHost() = default;

IParameter* ModuleTestHost::Param(int index)
{
    // Host indices are shifted by kNumExtraParams, so negative extra-parameter indices fit in the
    // array. Any index outside it gets the record at kNumExtraParams + kParamSpare, which means
    // writes to unknown indices all land in that one record.
    const int i = index + kNumExtraParams;
    if (i < 0 || i >= static_cast<int>(mRecords.size()))
        return &mRecords[static_cast<std::size_t>(kNumExtraParams + kParamSpare)];
    return &mRecords[static_cast<std::size_t>(i)];
}

const double* ModuleTestHost::ResolveSource(PolyVoice*, int position, int kind)
{
    // Every request is recorded, including those that resolve to nothing.
    resolvedKinds.push_back(kind);
    const int k = kind == kSignalAudioOrMod ? kSignalAudio : kind;
    if (k == kSignalGate && position == kTriggerPosition)
        return &mVoice.voiceTrigger;
    // Position 0 ("off") and any position past the feeds resolve to null; position 3 of the mod
    // kind, for example, reads mod feed 2.
    if (k < kSignalAudio || k > kSignalSync || position < 1 || position > kFeedsPerKind)
        return nullptr;
    return FeedAt(k, position - 1);
}

double* ModuleTestHost::FeedAt(int kind, int k)
{
    // The choice is made on each call, so whether a feed comes from the array or the feeder
    // depends on whether UseFeeder has already run.
    return mFeeder ? mFeeder->PublishedValue(kind, k) : &mFeeds[kind][k];
}

Module& ModuleTestHost::UseFeeder()
{
    // Giving all four kinds kFeedsPerKind outputs means every feed index that FeedAt can receive
    // exists on the feeder.
    mFeederDesc.audioOutputs = mFeederDesc.modOutputs = mFeederDesc.gateOutputs = mFeederDesc.syncOutputs =
        kFeedsPerKind;
    mFeeder = std::make_unique<Module>(&mFeederDesc, &mVoice, this);
    mFeeder->AllocateRuns();
    return *mFeeder;
}

void ModuleTestHost::MakeRelativeWavPath(std::string& path) const
{
    // A local Settings is built on each call with only the host's wav folder set, so paths are
    // made relative to mWavFolder.
    Settings settings;
    settings.SetWavFolder(mWavFolder);
    settings.MakeRelativeWavPath(path);
}

int ModuleTestHost::ParamIndex(int selector) const
{
    return selector >= 0 ? kSlot * kParamsPerSlot + selector : ExtraParamIndex(kSlot, selector + kParamsPerSlot);
}

void ModuleTestHost::SetParam(int i, double plain)
{
    Record(i).Set(plain);
    // The value is stored unclamped and then passed to the module unchanged.
    mModule->SetParam(static_cast<unsigned>(i), plain);
}

void ModuleTestHost::SetExtraParam(int j, double plain)
{
    Param(ExtraParamIndex(kSlot, j))->Set(plain);
    mModule->SetExtraInput(static_cast<unsigned>(j), plain);
}

int ModuleTestHost::SelectorKind(int selector) const
{
    for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalAudioOrMod, kSignalSync}) {
        const std::vector<int>& ports = mDesc.GetPortParams(kind);
        if (std::find(ports.begin(), ports.end(), selector) != ports.end())
            return kind;
    }
    return kSignalNone;
}

double& ModuleTestHost::Connect(int selector)
{
    static double unused = 0.0;
    const int kind = SelectorKind(selector);
    const int feedKind = kind == kSignalAudioOrMod ? kSignalAudio : kind;
    if (kind == kSignalNone || mNextFeed[feedKind] >= kFeedsPerKind) {
        ADD_FAILURE() << "cannot connect parameter " << selector << " of type " << mDesc.type;
        return unused;
    }
    const int k = mNextFeed[feedKind]++;
    // Position k + 1 is used because position 0 means "off", so the first connection of a kind
    // takes position 1 and feed 0.
    const double position = k + 1;
    if (selector >= 0)
        SetParam(selector, position);
    else
        SetExtraParam(selector + kParamsPerSlot, position);
    double& feed = *FeedAt(feedKind, k);
    feed = 0.0;
    return feed;
}

void ModuleTestHost::ConnectTrigger(int selector)
{
    // SetAt sends non-negative selectors to block parameters and negative ones to extra
    // parameters.
    SetAt(selector, kTriggerPosition);
}

void ModuleTestHost::Disconnect(int selector)
{
    if (selector >= 0)
        SetParam(selector, 0.0);
    else
        SetExtraParam(selector + kParamsPerSlot, 0.0);
}

std::vector<double*> ModuleTestHost::ConnectAll()
{
    std::vector<double*> feeds;
    // Each selector uses up a feed of its kind, so a type with more than kFeedsPerKind selectors
    // of one kind gets failures and the shared dummy for the extra ones.
    for (int selector : mDesc.allPortParams)
        feeds.push_back(&Connect(selector));
    return feeds;
}

RecordingDisplay& ModuleTestHost::ShowPanel(int controls)
{
    mDisplay.Resize(controls);
    mDisplayShown = true;
    return mDisplay;
}

void ModuleTestHost::Step()
{
    if (mBlockLength > 0 && mSamples % mBlockLength == 0) {
        // At a block start the clock ticks before the module's control tick.
        if (mRunClock)
            mClock.Tick();
        mModule->ControlTick(mSounding);
    }
    if (mRunClock)
        mClock.CountSample();
    // When the voice is silent, control ticks keep running but ProcessSample is skipped.
    if (mSounding)
        mModule->ProcessSample();
    ++mSamples;
}

std::vector<double> ModuleTestHost::Run(long n, int kind, int index, const std::function<void(long)>& beforeSample)
{
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (long i = 0; i < n; ++i) {
        if (beforeSample)
            beforeSample(i);
        Step();
        out.push_back(Output(kind, index));
    }
    return out;
}

double ModuleTestHost::Output(int kind, int index)
{
    const double* v = mModule->PublishedValue(kind, index);
    if (!v) {
        ADD_FAILURE() << "no output " << index << " of kind " << kind;
        return 0.0;
    }
    return *v;
}

std::vector<int> TypesWhose(bool (*has)(Module& m))
{
    std::vector<int> types;
    // Type 0 is skipped, and so are types without a create function. Each candidate is built in a
    // fresh host at 48 kHz and thrown away after the check.
    for (int t = 1; t < kNumModuleTypes; ++t)
        if (ModuleRegistry().Type(t)->create && has(ModuleTestHost(t, 48000.0).Get()))
            types.push_back(t);
    return types;
}

bool BindsAlone(Module& m)
{
    // With an empty module list, BindRun has only this module's own settings to bind against.
    RunBinder binder(std::span<Module* const>{});
    binder.Begin(0);
    return m.BindRun(binder);
}

std::string TypeNames(const std::vector<int>& types)
{
    std::string names;
    // A separator goes before every name except the first, so an empty list returns an empty
    // string.
    for (int t : types)
        names += (names.empty() ? "" : ", ") + std::string(ModuleRegistry().Name(t));
    return names;
}

} // namespace tv::test
