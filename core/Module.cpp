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

void Module::AllocateRuns()
{
    mRuns.assign((mAudioOut.size() + mModOut.size() + mGateOut.size() + mSyncOut.size()) * kRunStride, 0.0);
}

double* Module::RunValues(int kind, int index)
{
    std::size_t first = 0;
    switch (kind) {
    case kSignalSync:
        first += mGateOut.size();
        [[fallthrough]];
    case kSignalGate:
        first += mModOut.size();
        [[fallthrough]];
    case kSignalMod:
        first += mAudioOut.size();
        [[fallthrough]];
    case kSignalAudio:
        break;
    default:
        return nullptr;
    }
    const std::size_t at = (first + static_cast<std::size_t>(index)) * kRunStride + 1;
    return at < mRuns.size() ? mRuns.data() + at : nullptr;
}

void Module::BeginRun(int kind)
{
    const std::vector<double>& pending = *PendingOf(kind);
    const std::vector<double>& published = *Published(kind);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        double* values = RunValues(kind, static_cast<int>(i));
        values[-1] = published[i];
        values[0] = Finite(pending[i]);
    }
}

void Module::EndRun(int kind, int n)
{
    std::vector<double>& pending = *PendingOf(kind);
    std::vector<double>& published = *Published(kind);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const double* values = RunValues(kind, static_cast<int>(i));
        published[i] = values[n - 1];
        pending[i] = values[n];
    }
}

std::vector<double>* Module::PendingOf(int kind)
{
    switch (kind) {
    case kSignalAudio:
        return &mAudioPending;
    case kSignalMod:
        return &mModPending;
    case kSignalGate:
        return &mGatePending;
    default:
        return &mSyncPending;
    }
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
