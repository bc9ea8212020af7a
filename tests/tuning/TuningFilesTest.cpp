/*
 * Tests loading .tun, .scl and .kbm files into Tuning. Read returns a TuningLoad without touching
 * the live tuning, and Apply installs it. LoadFile does both and returns 0 when the file is taken
 * and 8 when it is refused. Tables are checked against NearestPitchForFrequency for the intended
 * frequencies. The tests also cover how a mapping retunes the scale loaded before it, that refused
 * files leave table, name and Import() unchanged, and how names are cut and cleaned. Reset and
 * SetFromState are covered last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "tuning/Pitch.h"
#include "tuning/Tuning.h"

namespace {

// Frequencies of MIDI note 0 and middle C (note 60) at A = 440 Hz.
constexpr double kMidiZeroHz = 8.1757989156;
constexpr double kMiddleCHz = 261.6255653;

std::string Fixture(const char* name)
{
    return std::string(TV_TUNING_FIXTURES) + "/" + name;
}

std::string WriteTemp(const char* name, const std::string& content)
{
    const std::string path = ::testing::TempDir() + name;
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before it is loaded.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// No MTS-ESP library: the tests must not depend on one installed on the machine.
struct TuningFiles : ::testing::Test {
    Tuning tuning{"/nonexistent/libMTS.so"};

    int Load(const std::string& path, bool exact = false) { return tuning.LoadFile(path.c_str(), exact); }
    void ExpectPitch(int note, double hz)
    {
        // Uses the same nearest-pitch rule as the loader, so the expected value is the rounded
        // pitch rather than a raw frequency.
        EXPECT_EQ(tuning.customTable[note], NearestPitchForFrequency(hz, note)) << "note " << note;
    }
};

TEST_F(TuningFiles, EqualTemperedTunGivesNoteTimes128)
{
    const TuningLoad load = tuning.Read(Fixture("equal_vaz.tun").c_str(), false);
    ASSERT_TRUE(load.ok);
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(load.table[n], n * 128) << "note " << n;
    // Read alone leaves the live tuning alone.
    EXPECT_STREQ(tuning.name, "Equal (Standard)");
    // A value no load would produce, to prove Apply overwrites the table.
    tuning.customTable[5] = 1;
    tuning.Apply(load);
    EXPECT_EQ(tuning.customTable[5], 5 * 128);
    EXPECT_STREQ(tuning.name, "equal_vaz"); // a file without a name is named after itself
    EXPECT_TRUE(tuning.IsCustom());
}

TEST_F(TuningFiles, TunUsesFunctionalTuningUnlessExactIsChosen)
{
    ASSERT_EQ(Load(Fixture("fifths_v2.tun"), false), 0);
    EXPECT_STREQ(tuning.name, "Fifths ; test");
    // Key 60 at 264 Hz, octaves below and above it, a pure fifth on degree 7.
    ExpectPitch(60, 264.0);
    ExpectPitch(0, 264.0 / 32);
    ExpectPitch(48, 132.0);
    ExpectPitch(72, 528.0);
    ExpectPitch(67, 264.0 * std::exp2(702.0 / 1200));
    ExpectPitch(69, 264.0 * std::exp2(900.0 / 1200));
    ExpectPitch(127, 264.0 * 32 * std::exp2(702.0 / 1200));

    // The exact table gives notes 0..12; higher notes repeat that period.
    ASSERT_EQ(Load(Fixture("fifths_v2.tun"), true), 0);
    // The fixture's exact table raises each note with n % 12 == 1 by 50 cents; for example, note
    // 13 is 1350 cents above note 0. All other notes stay at n * 128.
    for (int n = 0; n < 128; ++n) {
        if (n % 12 == 1)
            ExpectPitch(n, kMidiZeroHz * std::exp2((100.0 * n + 50) / 1200));
        else
            EXPECT_EQ(tuning.customTable[n], n * 128) << "note " << n;
    }
}

TEST_F(TuningFiles, ScalaScaleThenMappingMapsThatScale)
{
    ASSERT_EQ(Load(Fixture("just12.scl")), 0);
    EXPECT_STREQ(tuning.name, "Just 5-limit, fifth in cents");
    // Without a mapping, note 60 is the reference degree at middle C, exactly 60 * 128.
    EXPECT_EQ(tuning.customTable[60], 60 * 128);
    ExpectPitch(64, kMiddleCHz * 5 / 4);
    ExpectPitch(67, kMiddleCHz * std::exp2(701.955001 / 1200));
    ExpectPitch(48, kMiddleCHz / 2);
    // Note 59 is the scale's last degree, an octave below, so 15/8 / 2 = 15/16 of middle C.
    ExpectPitch(59, kMiddleCHz * 15 / 16);

    // The mapping retunes the scale read before it and keeps its name.
    ASSERT_EQ(Load(Fixture("a432.kbm")), 0);
    EXPECT_STREQ(tuning.name, "Just 5-limit, fifth in cents");
    ExpectPitch(69, 432.0);
    // With note 69 as the 5/3 degree at 432 Hz, note 60 is 432 * 3/5. Note 76 is the 5/4 third
    // above the octave, 72.
    ExpectPitch(60, 432.0 * 3 / 5);
    ExpectPitch(76, 432.0 * 3 / 5 * 5 / 2);

    // Seven degrees on the white keys; black keys unmapped keep equal temperament.
    ASSERT_EQ(Load(Fixture("major.scl")), 0);
    ASSERT_EQ(Load(Fixture("white.kbm")), 0);
    EXPECT_STREQ(tuning.name, "Major (just)");
    ExpectPitch(62, kMiddleCHz * 9 / 8);
    ExpectPitch(69, kMiddleCHz * 5 / 3);
    ExpectPitch(71, kMiddleCHz * 15 / 8);
    ExpectPitch(57, kMiddleCHz * 5 / 6);
    // The octave of middle C and the unmapped black keys land on their equal-tempered pitches.
    EXPECT_EQ(tuning.customTable[72], 72 * 128);
    EXPECT_EQ(tuning.customTable[61], 61 * 128);
    EXPECT_EQ(tuning.customTable[70], 70 * 128);
}

TEST_F(TuningFiles, MappingAloneKeepsTheEqualName)
{
    // A mapping on the default scale shifts the pitches to A = 432 but does not count as a custom
    // tuning.
    ASSERT_EQ(Load(Fixture("a432.kbm")), 0);
    EXPECT_STREQ(tuning.name, "Equal (Standard)");
    EXPECT_FALSE(tuning.IsCustom());
    ExpectPitch(69, 432.0);
    ExpectPitch(57, 216.0);
    ExpectPitch(70, 432.0 * std::exp2(1.0 / 12));
}

TEST_F(TuningFiles, BrokenFilesAreRefusedAndChangeNothing)
{
    ASSERT_EQ(Load(Fixture("just12.scl")), 0);
    int32_t table[128];
    std::memcpy(table, tuning.customTable, sizeof table);
    const std::string name = tuning.name;
    // Snapshot of the import state; each refusal must leave it comparing equal.
    const auto import = tuning.Import();

    // A line of 2 << 20 = 2097152 digits makes the file larger than the readers accept.
    const std::string tooLarge = WriteTemp("too_large.scl", "Big\n1\n" + std::string(2 << 20, '1') + "\n");
    const char* broken[] = {
        "truncated.scl",  "nonnumeric.scl", "huge_count.scl", "zero_denominator.scl", "negative_ratio.scl",
        "empty.scl",      "truncated.kbm",  "huge_map.kbm",   "bad_entry.kbm",        "unmapped_reference.kbm",
        "nonnumeric.tun", "truncated.tun",  "no_tuning.tun",  "unclosed_section.tun", "bad_formula.tun",
        "overflow.tun",   "binary.tun",     "missing.tun",    "missing.scl",          "missing.kbm",
    };
    std::vector<std::string> paths;
    for (const char* b : broken)
        paths.push_back(Fixture(b));
    paths.push_back(tooLarge);
    // A directory path must be refused like a broken file.
    paths.push_back(TV_TUNING_FIXTURES); // a folder

    for (const std::string& path : paths) {
        EXPECT_EQ(Load(path), 8) << path;
        EXPECT_EQ(std::memcmp(table, tuning.customTable, sizeof table), 0) << path;
        EXPECT_EQ(name, tuning.name) << path;
        EXPECT_EQ(import, tuning.Import()) << path;
    }
    // A null path is refused with the same code.
    EXPECT_EQ(tuning.LoadFile(nullptr, false), 8);
}

TEST_F(TuningFiles, LongNamesAreCutToTheNameFieldBeforeALetter)
{
    const std::string path = WriteTemp("long.SCL", std::string(100000, 'd') + "\n1\n100.0\n");
    ASSERT_EQ(Load(path), 0);
    EXPECT_EQ(std::strlen(tuning.name), 255u);
    // A one-degree scale of 100 cents is equal temperament, so the name is the only change.
    EXPECT_EQ(tuning.customTable[72], 72 * 128);

    // 127 two-byte letters fill 254 of the 255 bytes, from a file and from a
    // stored field that ends inside the 128th.
    std::string umlauts, kept;
    for (int i = 0; i < 200; ++i)
        umlauts += "\xC3\xA4";
    // 127 letters are 254 bytes; a 128th would need 256, one more than the 255-byte name field.
    for (int i = 0; i < 127; ++i)
        kept += "\xC3\xA4";
    ASSERT_EQ(Load(WriteTemp("umlauts.scl", umlauts + "\n1\n100.0\n")), 0);
    EXPECT_EQ(std::string(tuning.name), kept);
    char stored[256];
    std::memcpy(stored, umlauts.data(), sizeof stored);
    const int32_t table[128] = {};
    tuning.SetFromState(stored, table);
    EXPECT_EQ(std::string(tuning.name), kept);
    // Bytes that are no UTF-8 (here Latin-1) are not passed on.
    ASSERT_EQ(Load(WriteTemp("latin1.scl", "Gamme temp\xE9r\xE9"
                                           "e\n1\n100.0\n")),
              0);
    // Each invalid byte becomes U+FFFD, encoded as EF BF BD.
    EXPECT_STREQ(tuning.name, "Gamme temp\xEF\xBF\xBDr\xEF\xBF\xBD"
                              "e");
}

TEST_F(TuningFiles, ResetAndStoredState)
{
    ASSERT_EQ(Load(Fixture("major.scl")), 0);
    ASSERT_EQ(Load(Fixture("white.kbm")), 0);
    tuning.Reset();
    EXPECT_STREQ(tuning.name, "Equal (Standard)");
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(tuning.customTable[n], n * 128);
    // Reset restores the default import scale as well as the table and name.
    EXPECT_EQ(tuning.Import()->GetScaleName(), "Equal tempered (Default)");
    EXPECT_EQ(tuning.Import()->GetScaleSize(), 127);
    // After a reset a mapping retunes the 128-degree default scale.
    ASSERT_EQ(Load(Fixture("a432.kbm")), 0);
    // Note 81 is the octave above note 69 at 432 Hz, so 864 Hz.
    ExpectPitch(81, 864.0);

    int32_t table[128];
    for (int n = 0; n < 128; ++n)
        table[n] = 1000 + n;
    char stored[256];
    std::memset(stored, 'x', sizeof stored); // no terminating zero
    tuning.SetFromState(stored, table);
    EXPECT_EQ(std::strlen(tuning.name), 255u);
    EXPECT_TRUE(tuning.IsCustom());
    // Out-of-range notes give 0 instead of reading outside the table.
    EXPECT_EQ(tuning.CustomNoteToPitch(5), 1005);
    EXPECT_EQ(tuning.CustomNoteToPitch(128), 0);
    EXPECT_EQ(tuning.CustomNoteToPitch(-1), 0);

    // The name differs from the default only in letter case, and that alone makes IsCustom false,
    // even though the table is not equal-tempered.
    std::strcpy(stored, "equal (STANDARD)");
    tuning.SetFromState(stored, table);
    EXPECT_FALSE(tuning.IsCustom());
}

} // namespace
