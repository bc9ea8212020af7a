// The stored wave-table layout: bin positions, the four reference tables at
// their words, and a spectrum that round-trips through the words.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/StoredSpectrum.h"
#include "dsp/WavetableImport.h"
#include "dsp/WavetableLayout.h"

namespace {

using tv::test::BinPositions;
// Samples per table and words per stored spectrum.
constexpr int kN = 2048;

TEST(WavetableLayout, BinPositionsFollowTheSplitRadixOrder)
{
    const int checkpoints[] = {768, 384, 704, 192, 960, 352, 608, 96};
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(wavetable::StoredPosition(k), checkpoints[k - 1]) << k;
    // Indexed by position 0..1023; it marks each position already taken.
    std::vector<bool> seen(kN / 2, false);
    for (int k = 1; k < kN / 2; ++k) {
        const int p = wavetable::StoredPosition(k);
        ASSERT_EQ(p, BinPositions()[k]) << k;
        // 1023 bins, each at a different position in 1..1023, so the order is a permutation of
        // those positions.
        ASSERT_TRUE(p >= 1 && p < kN / 2 && !seen[p]) << k;
        seen[p] = true;
    }
    EXPECT_EQ(wavetable::StoredPosition(0), 0);
}

TEST(WavetableLayout, ReferenceTablesLandAtTheirWords)
{
    // The fundamental's angle per sample, so harmonic h completes h cycles per table.
    const double w = 2.0 * std::numbers::pi / kN;
    struct Case {
        const char* what;
        double (*sample)(int n, double w);
        int word;
        double value;
    };
    // Bin p occupies words 2p and 2p + 1, holding the cosine part and the negated sine part at
    // half amplitude. Word 0 holds the constant and word 1 the alternating (Nyquist) term.
    const int p3 = BinPositions()[3];
    const Case cases[] = {
        {"cosine of harmonic 3", [](int n, double w) { return std::cos(w * 3 * n); }, 2 * p3, 0.5},
        {"sine of harmonic 3", [](int n, double w) { return std::sin(w * 3 * n); }, 2 * p3 + 1, -0.5},
        {"constant 0.25", [](int, double) { return 0.25; }, 0, 0.25},
        {"alternating 0.125", [](int n, double) { return (n & 1) ? -0.125 : 0.125; }, 1, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> table(kN), words(kN);
        for (int n = 0; n < kN; ++n)
            table[n] = c.sample(n, w);
        wavetable::StoreSpectrum(table.data(), words.data());
        for (int i = 0; i < kN; ++i)
            ASSERT_NEAR(words[i], i == c.word ? c.value : 0.0, 1e-12) << "word " << i;
    }
}

TEST(WavetableLayout, AnyTableMatchesTheDirectTransformAndComesBack)
{
    std::vector<double> table(kN);
    for (int n = 0; n < kN; ++n)
        table[n] = 0.6 * std::sin(0.011 * n * n) + 0.3 * std::cos(0.37 * n) + 0.05;
    std::vector<double> words(table);
    // The same pointer for input and output checks that the transform can work in place.
    wavetable::StoreSpectrum(words.data(), words.data()); // in place
    const std::vector<double> expected = tv::test::StoredWords(table.data());
    const std::vector<double> back = tv::test::TableFromWords(words.data());
    for (int i = 0; i < kN; ++i) {
        // The words match the direct transform, and resynthesis from them gives the samples back.
        ASSERT_NEAR(words[i], expected[i], 1e-13) << "word " << i;
        ASSERT_NEAR(back[i], table[i], 1e-12) << "sample " << i;
    }
}

} // namespace
