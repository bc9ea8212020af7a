#include "core/RunBinder.h"

#include <functional>
#include <vector>

#include "core/SignalKind.h"

void RunBinder::Writes(int kind)
{
    if (mPosition < kNumSlots)
        mWrites[mPosition] |= Bit(kind);
}

bool RunBinder::Input(const double* input, RunInput& run)
{
    run = RunInput{};
    if (!input)
        return true;
    run.values = input;
    for (std::size_t j = 0; j < mOrder.size(); ++j) {
        for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalSync}) {
            const std::vector<double>& out = *mOrder[j]->Published(kind);
            const std::less<const double*> before;
            if (out.empty() || before(input, out.data()) || !before(input, out.data() + out.size()))
                continue;
            if (j >= mPosition)
                return false;
            if (j < kNumSlots && (mWrites[j] & Bit(kind))) {
                run.values = mOrder[j]->RunValues(kind, static_cast<int>(input - out.data()));
                run.step = 1;
            }
            return run.values != nullptr;
        }
    }
    return true;
}
