#include "core/RunBinder.h"

#include <functional>
#include <vector>

#include "core/SignalKind.h"

bool RunBinder::Plan()
{
    if (mOrder.empty() || mOrder.size() > kNumSlots)
        return false;
    // The kinds each module writes, whom it reads, the order, the bindings.
    for (Pass pass : {Pass::kKinds, Pass::kReads, Pass::kBind}) {
        mPass = pass;
        for (mPosition = 0; mPosition < mOrder.size(); ++mPosition)
            if (!mOrder[mPosition]->BindRun(*this))
                return false;
        if (pass == Pass::kReads && !Order())
            return false;
    }
    return true;
}

bool RunBinder::VoiceOutput(const double* output, RunInput& run)
{
    mPosition = mOrder.size(); // after every module: reads them at the same sample
    mPass = Pass::kBind;
    return Input(output, run);
}

// Kahn's order over the reads, the voice's order among modules that are ready
// together; false round a loop.
bool RunBinder::Order()
{
    const std::size_t n = mOrder.size();
    bool placed[kNumSlots] = {};
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t next = n;
        for (std::size_t j = 0; j < n && next == n; ++j) {
            if (placed[j])
                continue;
            bool ready = true;
            for (std::size_t s = 0; s < n && ready; ++s)
                ready = !((mReads[j] >> s) & 1u) || placed[s];
            if (ready)
                next = j;
        }
        if (next == n)
            return false;
        placed[next] = true;
        mRunOrder[k] = next;
    }
    return true;
}

void RunBinder::Writes(int kind)
{
    if ((mPass == Pass::kKinds || mPass == Pass::kByHand) && mPosition < kNumSlots)
        mWrites[mPosition] |= Bit(kind);
}

bool RunBinder::Input(const double* input, RunInput& run)
{
    run = RunInput{};
    if (!input || mPass == Pass::kKinds)
        return true;
    run.values = input;
    for (std::size_t j = 0; j < mOrder.size(); ++j) {
        for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalSync}) {
            const std::vector<double>& out = *mOrder[j]->Published(kind);
            const std::less<const double*> before;
            if (out.empty() || before(input, out.data()) || !before(input, out.data() + out.size()))
                continue;
            if (j == mPosition)
                return false; // reads itself
            if (!(mWrites[j] & Bit(kind)))
                return true; // holds through the run
            if (mPass == Pass::kReads) {
                mReads[mPosition] |= 1u << j;
                return true;
            }
            run.values = mOrder[j]->RunValues(kind, static_cast<int>(input - out.data()));
            if (run.values && j > mPosition)
                --run.values; // a later module: as published at the sample before
            run.step = 1;
            return run.values != nullptr;
        }
    }
    return true;
}
