// The recovery check of the direct-form sections (input and states x1, x2,
// y1, y2) that restart from 0 on a NaN or an infinity.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace tv::test {

// Where a non-finite value is planted.
enum NonFiniteAt { kAtInput, kAtX1, kAtX2, kAtY1, kAtY2 };

// For each case, `section` runs the first 100 samples of `in`, then gets the
// bad value at its place and an input of 0.5: the output is finite at once
// and follows a copy that saw 0 there, for the rest of `in`.
template <typename Section>
void ExpectNonFiniteRestartsFromZero(const Section& section, const std::vector<double>& in,
                                     const std::vector<std::pair<NonFiniteAt, double>>& cases)
{
    for (const auto& [where, bad] : cases) {
        Section b = section;
        for (std::size_t n = 0; n < 100; ++n)
            b.Process(in[n]);
        Section ref = b;
        double x = 0.5, xRef = 0.5;
        double* states[] = {&x, &b.x1, &b.x2, &b.y1, &b.y2};
        double* refStates[] = {&xRef, &ref.x1, &ref.x2, &ref.y1, &ref.y2};
        *states[where] = bad;
        *refStates[where] = 0.0;
        const double y = b.Process(x);
        ASSERT_TRUE(std::isfinite(y)) << where;
        EXPECT_NEAR(y, ref.Process(xRef), 1e-12) << where;
        for (std::size_t n = 100; n < in.size(); ++n)
            EXPECT_NEAR(b.Process(in[n]), ref.Process(in[n]), 1e-12) << where << " at " << n;
    }
}

} // namespace tv::test
