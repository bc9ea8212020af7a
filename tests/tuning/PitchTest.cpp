/*
 * Tests the conversions in Pitch.h, which measure pitch in 1/128 of a semitone with note * 128 on
 * each MIDI note. PitchToFrequency interpolates linearly in hertz between semitone steps and
 * clamps outside ±17280. NearestPitchForFrequency maps a frequency back to a pitch, using the note
 * to break ties, and PitchSearchForFrequency finds one by halving steps.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tuning/Pitch.h"

namespace {

TEST(Pitch, ToFrequencyAtEdges)
{
    // Pitch 64 lies halfway between the frequencies of notes 0 and 1, and 17279 lies 127/128 of
    // the way between notes 134 and 135. Values beyond ±17280 (135 semitones) clamp to the end
    // frequencies.
    const struct {
        int32_t pitch;
        double hz;
    } cases[] = {
        {0, 8.176},
        {69 * 128, 440.0},
        {64, 8.176 + (8.662 - 8.176) / 2},
        {17279, 18794.545 + (19912.127 - 18794.545) * 127 / 128},
        {17280, 19912.127},
        {INT32_MAX, 19912.127},
        {124 * 128, 10548.08},
        {127 * 128, 12543.85},
        {-128, 7.7171163805},
        {-17279, 0.0035566347 + (0.0033570162 - 0.0035566347) * 127 / 128},
        {-17280, 0.0033570162},
        {INT32_MIN, 0.0033570162},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PitchToFrequency(c.pitch), c.hz) << "pitch " << c.pitch;
}

TEST(Pitch, ToFrequencyRisesOverTheWholeRange)
{
    // Strictly rising across the whole range means no flat or falling segment in the
    // interpolation.
    for (int32_t p = -17280; p < 17280; ++p)
        ASSERT_LT(PitchToFrequency(p), PitchToFrequency(p + 1)) << "pitch " << p;
}

TEST(Pitch, NearestPitchTieTakesTheFartherStep)
{
    // Frequencies exactly halfway between two neighbouring steps, below and above
    // a note's own pitch: the step farther from note * 128 wins.
    const int note = 60;
    int ties = 0;
    for (int32_t low = note * 128 - 40; low < note * 128 + 40; ++low) {
        const double a = PitchToFrequency(low);
        const double b = PitchToFrequency(low + 1);
        const double mid = (a + b) / 2;
        // Keeps only midpoints that round exactly halfway in doubles.
        if (mid - a != b - mid)
            continue; // not an exact tie in doubles
        // Example for note 60: low = 7679 gives low + 1 = 7680 <= 7680, so 7679, the step farther
        // from 7680, is expected.
        const int32_t farther = low + 1 <= note * 128 ? low : low + 1;
        EXPECT_EQ(NearestPitchForFrequency(mid, note), farther) << "between " << low << " and " << low + 1;
        ++ties;
    }
    // Needs at least five exact ties so that the rule is really exercised.
    EXPECT_GT(ties, 4);
}

TEST(Pitch, NearestPitchClampsTheFrequency)
{
    // Below pitch 0's 8.176 Hz, and for NaN, the result clamps to 0, not to -17280.
    EXPECT_EQ(NearestPitchForFrequency(1.0, 60), 0);
    EXPECT_EQ(NearestPitchForFrequency(std::nan(""), 60), 0);
    EXPECT_EQ(NearestPitchForFrequency(1e9, 0), 17280);
    EXPECT_EQ(NearestPitchForFrequency(HUGE_VAL, 127), 17280);
    // The note only breaks ties; a plain frequency maps the same for note 0 and note 127.
    EXPECT_EQ(NearestPitchForFrequency(440.0, 0), 69 * 128);
    EXPECT_EQ(NearestPitchForFrequency(440.0, 127), 69 * 128);
}

TEST(Pitch, HalvingSearch)
{
    EXPECT_EQ(PitchSearchForFrequency(440.0), 69 * 128);
    EXPECT_EQ(PitchSearchForFrequency(PitchToFrequency(8640)), 8640);
    // The steps 4320 + 2160 + ... + 1 reach no further than 8640 +- 8636.
    EXPECT_EQ(PitchSearchForFrequency(1e9), 17276);
    // The lower reach is 8640 - 8636 = 4.
    EXPECT_EQ(PitchSearchForFrequency(0.0), 4);
}

} // namespace
