// The per-rate tables: every listed table type is built by PrepareRateTables
// once per rate and shared afterwards.
#include <gtest/gtest.h>

#include "dsp/SharedRateTables.h"

namespace {

int gBuilt = 0;

struct CountingTable {
    explicit CountingTable(double rate) : sampleRate(rate) { ++gBuilt; }
    double sampleRate;
};

TV_RATE_TABLE(CountingTable);

TEST(SharedRateTables, PrepareBuildsEachListedTableOncePerRate)
{
    ASSERT_FALSE(RateTableBuilders().empty());
    gBuilt = 0;
    PrepareRateTables(0.0);
    PrepareRateTables(-1.0);
    EXPECT_EQ(gBuilt, 0) << "no table for a rate that is not positive";

    PrepareRateTables(96000.0);
    EXPECT_EQ(gBuilt, 1);
    PrepareRateTables(96000.0);
    EXPECT_EQ(gBuilt, 1) << "the second preparation finds the table cached";
    const auto shared = SharedTableForRate<CountingTable>(96000.0);
    EXPECT_EQ(gBuilt, 1);
    EXPECT_EQ(shared->sampleRate, 96000.0);

    PrepareRateTables(22050.0);
    EXPECT_EQ(gBuilt, 2);
}

} // namespace
