// Plans a voice's runs: one module after the other processes a whole run of
// samples, in the voice's order. That gives the samples of one sample at a
// time only where every input's values are known before its reader runs: an
// output an earlier module writes per sample (read at the same sample, as the
// publish rule gives it), or a value that does not change during the run (the
// voice's own values, master outputs, outputs published at control ticks).
// An input from the reader itself or from a later module (a feedback loop, or
// a value the later module publishes one sample late) cannot be run: the
// voice then processes its modules one sample at a time.
#pragma once

#include <cstddef>
#include <span>

#include "core/Constants.h"
#include "core/Module.h"

class RunBinder {
public:
    explicit RunBinder(std::span<Module* const> order) : mOrder(order) {}

    // Binds the inputs of the module at `position` of the order next
    // (position order.size(): the voice's own outputs, after every module).
    void Begin(std::size_t position) { mPosition = position; }
    // The module at hand writes every output of a kind at each sample of its
    // runs (RunValues); its other kinds keep one value through a run.
    void Writes(int kind);
    // Binds `run` to what `input` reads during a run; false when it cannot.
    bool Input(const double* input, RunInput& run);

private:
    static unsigned Bit(int kind) { return 1u << static_cast<unsigned>(kind); }

    std::span<Module* const> mOrder;
    std::size_t mPosition = 0;
    unsigned mWrites[kNumSlots] = {};
};
