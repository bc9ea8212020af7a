// Audio sample-and-hold tables: harmonic counts, entries against the defining
// sums with library sines, the shapes they approach, and the table choice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/AudioSHTables.h"

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// The defining sums, in long double with std::sin and std::cos of the angle.
struct Reference {
    long double weight;
    long double shape;
};

Reference Sum(int n, int k)
{
    const long double x = 2.0L * kPi * k / 4096.0L;
    long double w = 0.5L + 0.5L * std::sin(x);
    long double s = -0.25L - std::sin(x) / kPi - 2.0L * std::cos(x) / (kPi * kPi);
    for (int j = 2; j <= n; ++j) {
        const long double wj = 0.54L + 0.46L * std::cos((j - 1) * (kPi / 2.0L) / (n - 1));
        const long double sj = std::sin(j * x);
        if (j % 2 == 1) {
            w += wj * 0.5L * sj / j;
            s += wj * (-sj / (j * kPi) - 2.0L * std::cos(j * x) / (static_cast<long double>(j) * j * kPi * kPi));
        } else {
            s += wj * sj / (j * kPi);
        }
    }
    return {w, s};
}

} // namespace

TEST(AudioSHTables, HarmonicCounts)
{
    // N_t = floor(2048 / sqrt(2)^t): the largest N with N^2 2^t <= 2048^2.
    for (int t = 0; t < ash::kTables; ++t) {
        std::int64_t n = 0;
        while ((n + 1) * (n + 1) * (std::int64_t{1} << t) <= 2048LL * 2048LL)
            ++n;
        EXPECT_EQ(ash::HarmonicCount(t), n) << "table " << t;
    }
    EXPECT_EQ(ash::HarmonicCount(0), 2048);
    EXPECT_EQ(ash::HarmonicCount(1), 1448);
    EXPECT_EQ(ash::HarmonicCount(20), 2);
}

TEST(AudioSHTables, EntriesAreTheDefiningSums)
{
    const ash::SampleHoldTables& t = ash::Tables();
    for (int table : {0, 3, 9, 20}) {
        const int n = ash::HarmonicCount(table);
        for (int k : {0, 1, 511, 1024, 2047, 2048, 2049, 3000, 4095}) {
            const Reference r = Sum(n, k);
            EXPECT_NEAR(t.weight[table][k], static_cast<double>(r.weight), 1e-12) << table << " " << k;
            EXPECT_NEAR(t.shape[table][k], static_cast<double>(r.shape), 1e-12) << table << " " << k;
        }
    }
}

TEST(AudioSHTables, ShapesTheyApproach)
{
    const ash::SampleHoldTables& t = ash::Tables();
    // The two halves of every weight table sum to 1 (odd harmonics only).
    for (int table = 0; table < ash::kTables; ++table)
        for (int k = 0; k < 2048; ++k)
            ASSERT_NEAR(t.weight[table][k] + t.weight[table][k + 2048], 1.0, 1e-12) << table << " " << k;
    // With 2048 harmonics: a square between 0.5 + pi/8 and 0.5 - pi/8 ...
    const double high = 0.5 + std::numbers::pi / 8.0;
    EXPECT_NEAR(t.weight[0][1024], high, 2e-3);
    EXPECT_NEAR(t.weight[0][3072], 1.0 - high, 2e-3);
    // ... and -0.5, a jump to +0.5 at the half and a straight fall.
    EXPECT_NEAR(t.shape[0][1024], -0.5, 2e-3);
    EXPECT_NEAR(t.shape[0][2048 + 256], 0.5 - 256.0 / 2048.0, 2e-3);
    EXPECT_NEAR(t.shape[0][3072], 0.0, 2e-3);
    EXPECT_NEAR(t.shape[0][4096 - 256], -0.5 + 256.0 / 2048.0, 2e-3);
}

TEST(AudioSHTables, TableChoice)
{
    struct Case {
        std::int32_t increment;
        int table;
        const char* why;
    };
    // Away from powers of two: t = ceil(2 log2 r); powers of two land on the
    // rounding of the repeated product.
    const Case cases[] = {
        {0, 0, "r = 0"},
        {0x0001FFFF, 0, "r = 1: not above 1"},
        {0x00020000, 3, "r = 2: 2 x 0.7071... x 0.7071... is 1.0000000000000002, one more step"},
        {0x0002FFFF, 3, "r = 2 whatever the fraction"},
        {0x00030000, 4, "r = 3: ceil(2 log2 3) = 4"},
        {100 << 16, 14, "r = 100: ceil(13.29)"},
        {700 << 16, 19, "r = 700: ceil(18.90)"},
        {1500 << 16, 20, "r = 1500: 21.10, at most 20"},
        {0x7FFF0000, 20, "r = 32767"},
        {255 << 16, 16, "r = 255: ceil(15.99)"},
        {static_cast<std::int32_t>(0x80000000u), 0, "a negative increment: r = -32768"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ash::TableForIncrement(c.increment), c.table) << c.why;
}
