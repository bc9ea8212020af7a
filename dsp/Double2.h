// Two doubles processed side by side (the compiler's vector extension: SSE2
// on both targets). Each lane computes exactly what the same operations on a
// double compute, so two independent chains (two voices, two channels) can
// share one instruction stream without changing a value.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <limits>

using Double2 = double __attribute__((vector_size(16)));
// A lane mask: all bits set where a comparison holds.
using Mask2 = std::int64_t __attribute__((vector_size(16)));

inline Double2 Splat2(double v)
{
    return Double2{v, v};
}

// Per lane: whether the lane is finite (NaN compares false).
inline Mask2 IsFinite2(Double2 v)
{
    constexpr std::int64_t kMagnitudeBits = 0x7fffffffffffffff; // all but the sign
    const Double2 magnitude = reinterpret_cast<Double2>(reinterpret_cast<Mask2>(v) & kMagnitudeBits);
    return magnitude <= std::numeric_limits<double>::max();
}

// Per lane: the lane where it is finite, else 0 (as Module::Finite).
inline Double2 FiniteOrZero(Double2 v)
{
    return IsFinite2(v) ? v : Splat2(0.0);
}

// Whether any lane's mask is set: a branch on it keeps a rare fix-up (a clip,
// a cleared state) off the lanes' chain of dependencies, where a select would
// lengthen it.
inline bool Any2(Mask2 m)
{
    return _mm_movemask_pd(reinterpret_cast<__m128d>(m)) != 0;
}
