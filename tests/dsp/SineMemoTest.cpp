// The sine memo: every value it returns has std::sin's bits for the
// same argument, whether stored, replaced by a colliding argument or asked for
// the first time, signed zeros and non-finite arguments included.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/SineMemo.h"

namespace {

std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

TEST(SineMemo, ReturnsTheBitsOfStdSin)
{
    const double kInf = std::numeric_limits<double>::infinity();
    const double special[] = {0.0,  -0.0,  1e-310, -1e-310, std::numeric_limits<double>::quiet_NaN(),
                              kInf, -kInf, 1e22,   -3.0,    6.283185307179586};
    // The LFO's kind of arguments: 2 pi times evenly spaced phases, more of
    // them than the memo has entries, so that entries are replaced.
    std::vector<double> args(std::begin(special), std::end(special));
    for (int i = 0; i < 3 * SineMemo::kEntries; ++i)
        args.push_back(6.283185307179586 * (1.0 - i * (1.0 / 1999.0)));
    SineMemo memo;
    for (int pass = 0; pass < 3; ++pass) // first sight, then stored or replaced
        for (double x : args) {
            const double expected = std::sin(x);
            const double got = memo.Sin(x);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << x;
            else
                EXPECT_EQ(Bits(got), Bits(expected)) << x << " pass " << pass;
        }
}

} // namespace
