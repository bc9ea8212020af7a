// One cycle of a sine in 4096 entries, sin(2 pi i / 4096), shared by the
// process. Angles that are whole multiples of the table step read exactly
// from it: sin(j x_k) = table[(j k) mod 4096].
#pragma once

#include <cstdint>

namespace sine {

constexpr int kSize = 4096;
constexpr std::uint32_t kMask = kSize - 1;
constexpr std::uint32_t kQuarter = kSize / 4;

// Built on the first call (4096 sines); later calls only read.
const double* Table();

} // namespace sine
