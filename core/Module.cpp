#include "core/Module.h"

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/PolyVoice.h"

Module::Module(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : mDesc(desc), mHost(host), mVoice(voice)
{
    const auto size = [](int n) { return static_cast<std::size_t>(n > 0 ? n : 0); };
    mAudioOut.assign(size(desc->audioOutputs), 0.0);
    mModOut.assign(size(desc->modOutputs), 0.0);
    mGateOut.assign(size(desc->gateOutputs), 0.0);
    mSyncOut.assign(size(desc->syncOutputs), 0.0);
    mAudioPending = mAudioOut;
    mModPending = mModOut;
    mGatePending = mGateOut;
    mSyncPending = mSyncOut;
}

Module::~Module() = default;

std::vector<double>* Module::Published(int kind)
{
    switch (kind) {
    case kSignalAudio:
        return &mAudioOut;
    case kSignalMod:
        return &mModOut;
    case kSignalGate:
        return &mGateOut;
    case kSignalSync:
        return &mSyncOut;
    default:
        return nullptr;
    }
}

double* Module::PublishedValue(int kind, int index)
{
    std::vector<double>* v = Published(kind);
    if (!v || index < 0 || index >= static_cast<int>(v->size()))
        return nullptr;
    return &(*v)[static_cast<std::size_t>(index)];
}

const double* Module::ResolveInput(double position, int kind) const
{
    int pos = 0;
    if (position >= 0.0 && position < 1e6)
        pos = static_cast<int>(position);
    return mHost ? mHost->ResolveSource(mVoice, pos, kind) : nullptr;
}

bool Module::InputWaitsForWake(const double* input) const
{
    return !input || (mVoice && mVoice->WakesOnChange(input));
}
