/*
 * Tests the standard MIDI file reader (tv::smf::Parse and Load). Each test builds a file image
 * from the Header, Track, Chunk and Cat helpers. Well-formed files are checked event by event,
 * comparing the time in seconds and the raw message bytes, and then the total length and the tempo
 * map. Broken files must make Parse return false with an error containing a given phrase. Every
 * prefix of a valid file, and single-byte damage, must be handled without success on truncation or
 * a silent failure. Load must name a missing path in its error.
 */
#include "tests/tools/SmfBytes.h"
#include "tools/smf/MidiFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using tv::test::Bytes;
using tv::test::Cat;
using tv::test::Chunk;
using tv::test::Header;
using tv::test::kEndOfTrack;
using tv::test::Track;

// Format 1: a tempo track halving the quarter note at tick 96, and a note track.
Bytes TempoChangeFile()
{
    // At 96 ticks per quarter, 500000 us per quarter puts tick 96 at 0.5 s. The switch to 250000
    // us makes the next 96 ticks last 0.25 s, so the second note-on at tick 192 lands at 0.75 s.
    return Cat(
        {Header(1, 2, 96),
         Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // 500000 us
                0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, // 250000 us at tick 96
                0x60, 0xFF, 0x2F, 0x00}),
         Track({0x00, 0x91, 0x40, 0x50, 0x60, 0x81, 0x40, 0x00, 0x60, 0x91, 0x43, 0x50, 0x00, 0xFF, 0x2F, 0x00})});
}

// One accepted file with the events it must produce, in order, as (seconds, message bytes), plus
// the expected lengthSeconds.
struct ValidCase {
    const char* name;
    Bytes file;
    std::vector<std::pair<double, Bytes>> events;
    double length;
};

TEST(Smf, ReadsWellFormedFiles)
{
    // A delta of 0x30 = 48 ticks at 96 ticks per quarter gives 0.25 s, which implies a default of
    // 120 beats per minute. In the two-byte case, 0x83 0x60 = 3 * 128 + 96 = 480 ticks, one
    // quarter = 0.5 s. With SMPTE division 0xE728, 25 frames * 40 ticks = 1000 ticks/s, so the
    // delta 0x83 0x74 = 500 ticks = 0.5 s. The SysEx length byte is dropped but the 0xF0 is kept,
    // and the meta text event produces no event.
    const ValidCase cases[] = {
        {"format 0",
         Cat({Header(0, 1, 96), Track(Cat({{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40}, kEndOfTrack}))}),
         {{0.0, {0x90, 0x3C, 0x64}}, {0.5, {0x80, 0x3C, 0x40}}},
         0.5},
        {"running status, also across a meta event",
         Cat({Header(0, 1, 96), Track(Cat({{0x00, 0x90, 0x3C, 0x64, 0x30, 0x3E, 0x64, 0x30, 0x3C, 0x00, 0x00, 0xFF,
                                            0x01, 0x02, 'h', 'i', 0x30, 0x3E, 0x00},
                                           kEndOfTrack}))}),
         {{0.0, {0x90, 0x3C, 0x64}}, {0.25, {0x90, 0x3E, 0x64}}, {0.5, {0x90, 0x3C, 0x00}}, {0.75, {0x90, 0x3E, 0x00}}},
         0.75},
        {"format 1 with a tempo change",
         TempoChangeFile(),
         {{0.0, {0x91, 0x40, 0x50}}, {0.5, {0x81, 0x40, 0x00}}, {0.75, {0x91, 0x43, 0x50}}},
         0.75},
        {"two-byte delta, one-byte message, unknown chunk skipped",
         Cat({Header(0, 1, 480), Chunk("XFIH", {1, 2, 3}),
              Track(Cat({{0x00, 0xC0, 0x05, 0x83, 0x60, 0x90, 0x3C, 0x64}, kEndOfTrack}))}),
         {{0.0, {0xC0, 0x05}}, {0.5, {0x90, 0x3C, 0x64}}},
         0.5},
        {"SMPTE division, 25 frames of 40 ticks",
         Cat({Header(0, 1, 0xE728), Track(Cat({{0x83, 0x74, 0x90, 0x3C, 0x64}, kEndOfTrack}))}),
         {{0.5, {0x90, 0x3C, 0x64}}},
         0.5},
        {"SysEx, no end-of-track event",
         Cat({Header(0, 1, 96), Track({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0x90, 0x3C, 0x64})}),
         {{0.0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {0.0, {0x90, 0x3C, 0x64}}},
         0.0},
    };
    // SCOPED_TRACE tags each failure with the case name; the ASSERTs stop the whole test at the
    // first case that fails to parse or has the wrong event count.
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.name);
        tv::smf::MidiFile file;
        std::string error;
        ASSERT_TRUE(tv::smf::Parse(c.file, file, error)) << error;
        ASSERT_EQ(file.events.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            // Times come from tick and tempo arithmetic in doubles, so they are compared within
            // 1e-9 s rather than exactly.
            EXPECT_NEAR(file.events[i].seconds, c.events[i].first, 1e-9) << "event " << i;
            EXPECT_EQ(file.events[i].bytes, c.events[i].second) << "event " << i;
        }
        EXPECT_NEAR(file.lengthSeconds, c.length, 1e-9);
    }
}

// TempoAt reports beats per minute (500000 us gives 120, 250000 us gives 240). QuarterAt counts
// quarters: 0.5 s at 120 BPM is 1 quarter, and the next 0.25 s at 240 BPM adds 1 more.
TEST(Smf, TempoMapGivesBeatPositions)
{
    tv::smf::MidiFile file;
    std::string error;
    ASSERT_TRUE(tv::smf::Parse(TempoChangeFile(), file, error)) << error;
    EXPECT_DOUBLE_EQ(file.TempoAt(0.1), 120.0);
    EXPECT_DOUBLE_EQ(file.TempoAt(0.6), 240.0);
    EXPECT_NEAR(file.QuarterAt(0.5), 1.0, 1e-12);
    EXPECT_NEAR(file.QuarterAt(0.75), 2.0, 1e-12);
}

// Each broken file is paired with the phrase its error must contain. For example, 0xE700 asks for
// 0 ticks per frame, the track chunk claims 20 bytes but holds 2, and the tempo event carries 2
// data bytes instead of 3.
TEST(Smf, RefusesBrokenFiles)
{
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"empty", {}, "no MThd"},
        {"another format", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "no MThd"},
        {"short header chunk", Chunk("MThd", {0, 0, 0, 1}), "too short"},
        {"truncated header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "truncated MIDI file header"},
        {"format 2", Cat({Header(2, 1, 96), Track(kEndOfTrack)}), "format 2"},
        {"format 0 with two tracks", Cat({Header(0, 2, 96), Track(kEndOfTrack), Track(kEndOfTrack)}), "format 0"},
        {"no tracks", Header(1, 0, 96), "no tracks"},
        {"zero division", Cat({Header(0, 1, 0), Track(kEndOfTrack)}), "0 ticks"},
        {"bad SMPTE division", Cat({Header(0, 1, 0xE700), Track(kEndOfTrack)}), "SMPTE"},
        {"missing track", Cat({Header(1, 2, 96), Track(kEndOfTrack)}), "found 1 of 2 tracks"},
        {"chunk past the end", Cat({Header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0, 0, 20, 0x00, 0x90}}), "past the end"},
        {"truncated event", Cat({Header(0, 1, 96), Track({0x00, 0x90, 0x3C})}), "truncated event"},
        {"data byte first", Cat({Header(0, 1, 96), Track({0x00, 0x3C, 0x64})}), "without a running status"},
        {"five-byte delta", Cat({Header(0, 1, 96), Track({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 0x3C, 0x64})}),
         "overlong delta"},
        {"status inside a message", Cat({Header(0, 1, 96), Track({0x00, 0x90, 0x3C, 0x90})}), "status byte inside"},
        {"system common status", Cat({Header(0, 1, 96), Track({0x00, 0xF4})}), "unexpected status byte"},
        {"short tempo event", Cat({Header(0, 1, 96), Track(Cat({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, kEndOfTrack}))}),
         "tempo event"},
        {"truncated meta event", Cat({Header(0, 1, 96), Track({0x00, 0xFF, 0x01, 0x10, 'a'})}), "truncated meta"},
    };
    // EXPECT rather than ASSERT, so every broken case runs even after one fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tv::smf::MidiFile file;
        std::string error;
        EXPECT_FALSE(tv::smf::Parse(c.file, file, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Every cut-off copy is refused, and damaged bytes never read past the data.
TEST(Smf, SurvivesTruncationAndDamage)
{
    const Bytes good = TempoChangeFile();
    tv::smf::MidiFile file;
    std::string error;
    // n stops below the full size, so the 0-byte prefix is included and the complete file is not.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(tv::smf::Parse(cut, file, error)) << "prefix of " << n << " bytes";
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        // Damaged copies may still parse; only a refusal is required to leave a message.
        for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes damaged = good;
            damaged[i] = value;
            if (!tv::smf::Parse(damaged, file, error)) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(Smf, LoadReportsMissingFile)
{
    tv::smf::MidiFile file;
    std::string error;
    // The path itself must appear in the error so the user can tell which file failed.
    EXPECT_FALSE(tv::smf::Load("/nonexistent/song.mid", file, error));
    EXPECT_NE(error.find("/nonexistent/song.mid"), std::string::npos);
}

} // namespace
