// Two pitch modulation inputs with their depths (FinePitch steps per unit of
// modulation): the run of four parameters most oscillators share.
#pragma once

#include "core/Constants.h"

class ParamBlock;

struct PitchMods {
    // The run's parameters as offsets from its first block index.
    enum Offset : unsigned { kDepth1, kInput1, kDepth2, kInput2, kRunLength };

    // True when a type's indices form the run.
    static constexpr bool IsRun(unsigned depth1, unsigned input1, unsigned depth2, unsigned input2)
    {
        return input1 == depth1 + kInput1 && depth2 == depth1 + kDepth2 && input2 == depth1 + kInput2;
    }

    // base + depth 1 x modulation 1 + depth 2 x modulation 2, unconnected
    // modulations counting 0.
    double Apply(double base) const
    {
        if (input1)
            base += depth1 * *input1;
        if (input2)
            base += depth2 * *input2;
        return base;
    }

    // Takes parameter i of the run; resolve(position, kind) is the owning
    // module's ResolveInput.
    template <class Resolve>
    void SetParam(unsigned i, double value, Resolve resolve)
    {
        switch (i) {
        case kDepth1:
            depth1 = value;
            break;
        case kInput1:
            input1 = resolve(value, kSignalMod);
            break;
        case kDepth2:
            depth2 = value;
            break;
        case kInput2:
            input2 = resolve(value, kSignalMod);
            break;
        default:
            break;
        }
    }

    // The run's four records from block index `first`.
    static void SetUp(ParamBlock& b, int first);

    const double* input1 = nullptr;
    double depth1 = 0.0;
    const double* input2 = nullptr;
    double depth2 = 0.0;
};
