// Plans a voice's runs: each module processes a whole run of samples in one
// call, and a module reads the run values of the modules it reads from, so it
// runs after them. One sample at a time, a module reads an earlier module's
// output as published at the same sample and a later module's as published
// at the sample before; in a run that is the same index, or one entry back
// (entry -1: the value published before the run). Inputs whose values hold
// through a run (the voice's own values, master outputs, outputs published at
// control ticks) read one value. The voice processes its modules one sample
// at a time where a module has no run version, reads itself, or the modules
// read each other round a loop.
#pragma once

#include <cstddef>
#include <span>

#include "core/Constants.h"
#include "core/Module.h"

class RunBinder {
public:
    explicit RunBinder(std::span<Module* const> order) : mOrder(order) {}

    // Plans the voice's modules (the order they play in one sample at a
    // time); false when they cannot run.
    bool Plan();
    // The modules in the order their runs go (after Plan).
    Module* RunOrder(std::size_t i) const { return mOrder[mRunOrder[i]]; }
    // Binds the voice's own output to its run values (after Plan).
    bool VoiceOutput(const double* output, RunInput& run);
    // By hand (module tests): the module at `position` declares and binds
    // next, its Writes and Inputs taking effect at once.
    void Begin(std::size_t position)
    {
        mPosition = position;
        mPass = Pass::kByHand;
    }

    // For BindRun: the module writes every output of a kind at each sample
    // of its runs (RunValues); its other kinds keep one value through a run.
    void Writes(int kind);
    // For BindRun: binds `run` to what `input` reads during a run; false
    // when it cannot.
    bool Input(const double* input, RunInput& run);
    // Whether the module at `position` declared it writes `kind`.
    bool DeclaredWrites(std::size_t position, int kind) const
    {
        return position < kNumSlots && (mWrites[position] & Bit(kind)) != 0;
    }

private:
    static unsigned Bit(int kind) { return 1u << static_cast<unsigned>(kind); }
    bool Order();

    std::span<Module* const> mOrder;
    std::size_t mPosition = 0;
    enum class Pass { kKinds, kReads, kBind, kByHand };
    Pass mPass = Pass::kKinds;
    unsigned mWrites[kNumSlots] = {};
    unsigned mReads[kNumSlots] = {}; // bit j: reads per-sample values of module j
    std::size_t mRunOrder[kNumSlots] = {};
};
