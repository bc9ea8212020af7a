// std::sin remembered for the arguments asked for last. Voice instances of a
// free-running LFO run in step (a silent voice keeps its place in whole
// blocks), so the voices after the first one of a block ask for the very
// arguments it asked for: they read the stored values instead. A cache of a
// pure function: every value is std::sin's own for the same argument bits
// (+0 and -0 apart). One memo serves the modules that run under one lock (a
// plug-in's), whichever thread calls.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

class SineMemo {
public:
    static constexpr int kBits = 9;
    static constexpr int kEntries = 1 << kBits;

    double Sin(double x)
    {
        const std::uint64_t key = std::bit_cast<std::uint64_t>(x);
        Entry& e = mEntries[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (e.key != key) {
            e.key = key;
            e.value = std::sin(x);
        }
        return e.value;
    }

private:
    // Zero-filled entries hold sin(+0) = +0 under the key of +0.
    struct Entry {
        std::uint64_t key = 0;
        double value = 0.0;
    };
    Entry mEntries[kEntries];
};
