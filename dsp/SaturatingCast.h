// Conversion of a computed double to an integer index or phase that never
// leaves the integer range: NaN gives 0, values beyond the range its ends.
#pragma once

#include <cstdint>

// Truncates toward zero like a cast, saturating at the int32 ends.
inline std::int32_t SaturatingInt32(double x)
{
    if (x != x)
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(x);
}
