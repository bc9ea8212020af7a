/*
 * Sets up a module's output vectors, with pending copies of the same size, and the run storage
 * used by modules that process several samples per call. BeginRun and EndRun bracket a ProcessRun.
 * BeginRun seeds each output's run with its published value at entry -1 and its pending value at
 * entry 0. EndRun publishes entry n-1 and keeps entry n as pending. Inputs are resolved through
 * the module's host by source position.
 */
#include "core/Module.h"

#include <iterator>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/PolyVoice.h"

Module::Module(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : mDesc(desc), mHost(host), mVoice(voice)
{
    // Negative output counts from the descriptor give empty vectors.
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
    // Kinds in the order audio, mod, gate, sync.
    std::size_t first = 0;
    // For example, 2 audio, 1 mod, 0 gate and 1 sync outputs give first places 0, 2, 3 and 3, and
    // 4 × kRunStride values in all.
    for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalSync}) {
        mRunFirst[kind] = first;
        first += Published(kind)->size();
    }
    mRuns.assign(first * kRunStride, 0.0);
}

double* Module::RunValues(int kind, int index)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(mRunFirst)) || index < 0)
        return nullptr;
    // The +1 makes the returned pointer address entry 0, so entry -1 is at [-1]. It returns null
    // past the end, which includes a module whose runs were never allocated.
    const std::size_t at = (mRunFirst[kind] + static_cast<std::size_t>(index)) * kRunStride + 1;
    return at < mRuns.size() ? mRuns.data() + at : nullptr;
}

void Module::BeginRun(int kind)
{
    const std::vector<double>& pending = *PendingOf(kind);
    const std::vector<double>& published = *Published(kind);
    double* values = mRuns.data() + mRunFirst[kind] * kRunStride + 1;
    for (std::size_t i = 0; i < pending.size(); ++i, values += kRunStride) {
        values[-1] = published[i];
        // Pending values go through Finite, so entry 0 holds what a publish would store.
        values[0] = Finite(pending[i]);
    }
}

void Module::EndRun(int kind, int n)
{
    std::vector<double>& pending = *PendingOf(kind);
    std::vector<double>& published = *Published(kind);
    const double* values = mRuns.data() + mRunFirst[kind] * kRunStride + 1;
    for (std::size_t i = 0; i < pending.size(); ++i, values += kRunStride) {
        // With n from 1 to kMaxRun, entries n-1 and n both stay inside the output's stride.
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
        // Any other kind, an invalid one included, maps to the sync pending values.
        return &mSyncPending;
    }
}

const double* Module::ResolveInput(double position, int kind) const
{
    int pos = 0;
    // The position is truncated, so 3.7 reads as 3. Negative, NaN or very large positions read as
    // position 0.
    if (position >= 0.0 && position < 1e6)
        pos = static_cast<int>(position);
    return mHost ? mHost->ResolveSource(mVoice, pos, kind) : nullptr;
}

bool Module::InputWaitsForWake(const double* input) const
{
    // A null input counts as waiting for a wake.
    return !input || (mVoice && mVoice->WakesOnChange(input));
}
