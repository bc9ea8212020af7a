/*
 * Fills the cycle once, on the first call to Table, through a function-local static whose
 * initialization is thread-safe.
 */
#include "dsp/SineTable.h"

#include <cmath>
#include <numbers>

namespace sine {

namespace {

struct Cycle {
    Cycle()
    {
        for (int i = 0; i < kSize; ++i)
            value[i] = std::sin(2.0 * std::numbers::pi * i / kSize);
    }
    double value[kSize];
};

} // namespace

const double* Table()
{
    static const Cycle cycle;
    return cycle.value;
}

} // namespace sine
