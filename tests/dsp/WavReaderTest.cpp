/*
 * Tests the WAV reader on byte images from WavBuilder, opened from memory with OpenBytes or from
 * disk with Open. For each image they check the reported format, the error text and the decoded
 * values. A table of accepted and refused cases drives the main test. Further tests cover the data
 * offset, reads that stop at the request or at the end of the data, deinterleaving into
 * per-channel buffers, the 64-channel limit, and the bounded chunk walk. The disk tests write into
 * a TempDir and use ProcessBytesRead to check how many bytes Open and each read actually touch.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/dsp/WavBuilder.h"
#include "dsp/WavReader.h"
#include "tests/platform/TestUtil.h"

using namespace wavtest;

namespace {

// Gives the decoded value the reader should produce for each stored integer: divide by the
// full-scale step, then add the offset. For 8-bit data, scale 128 and offset -1 map byte 0 to
// -1.0, byte 128 to 0.0 and byte 255 to 0.9921875. Each scale is a power of two, so the results
// are exact and can be compared with EXPECT_EQ.
std::vector<double> Scaled(const std::vector<std::int32_t>& values, double scale, double offset = 0.0)
{
    std::vector<double> out;
    for (std::int32_t v : values)
        out.push_back(v / scale + offset);
    return out;
}

std::vector<double> ReadAll(WavReader& reader)
{
    // The buffer is 8 samples longer than channels × frames and filled with -99. If the reader
    // returned more samples than the data holds, the size after the resize would no longer match
    // the expected values.
    std::vector<double> values(static_cast<std::size_t>(reader.Channels()) * reader.Frames() + 8, -99.0);
    values.resize(reader.ReadSamples(values.data(), static_cast<std::uint32_t>(values.size())));
    return values;
}

// What the reader reports for an accepted file.
struct Format {
    int channels;
    int bits;
    int rate;
    // Whole frames in the data: its bytes divided by channels × bits / 8. Six 16-bit stereo values
    // make 12 bytes, which is 3 frames.
    std::uint32_t frames;
};

// Holds one file image and what must follow from opening it: either the format and the interleaved
// values, or a piece of the error message.
struct Case {
    const char* name;
    Bytes file;
    bool opens;
    Format format;
    std::vector<double> values; // interleaved, as read from the data
    const char* error;          // part of the message when refused
};

// The error is empty because the test checks that Error() stays empty after an accepted open.
Case Accepted(const char* name, Bytes file, Format format, std::vector<double> values)
{
    return {name, std::move(file), true, format, std::move(values), ""};
}

// The expected format is all zeros because a refused open must report no channels, bits, rate or
// frames.
Case Refused(const char* name, Bytes file, const char* error)
{
    return {name, std::move(file), false, {0, 0, 0, 0}, {}, error};
}

std::vector<Case> Cases()
{
    const std::vector<std::int32_t> bytes8 = {0, 1, 128, 255, 64};
    const std::vector<std::int32_t> ints16 = {-32768, 32767, 1, -1, 0, 12345};
    const std::vector<std::int32_t> ints24 = {-8388608, 8388607, 0x123456, -2};
    // The last value is compared as the float -1e-20f widened to double, not as the double literal
    // -1e-20, because the two differ.
    const std::vector<float> floats = {0.5f, -0.25f, 1.5f, -1e-20f};
    const std::vector<double> doubles = {0.1, -3.0, 1e-300};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::int32_t> pcm = {100, -100, 200, -200};
    const Bytes pcm16 = IntegerSamples(pcm, 16);
    const std::vector<double> pcmValues = Scaled(pcm, 32768.0);
    // One whole stereo frame and 3 bytes of the second.
    Bytes truncated = SimpleWav(1, 2, 44100, 16, IntegerSamples({7, 8, 9, 10}, 16));
    // SimpleWav puts the data chunk last, so dropping the final byte leaves 7 of the 8 stated data
    // bytes. At 4 bytes per stereo frame, 7 bytes hold 1 whole frame, and the partial frame is not
    // read.
    truncated.pop_back();

    // Some cases pin down limits. A stated data size of 0xFFFFFFFF with 8 bytes present still
    // gives 4 frames. A second, 14-byte fmt chunk after a valid one leaves the rate at 32000. Byte
    // 192 in the 65-channel file decodes to 192 / 128 - 1 = 0.5, and 130 bytes over 65 channels
    // make 2 frames.
    return {
        Accepted("8-bit mono", SimpleWav(1, 1, 22050, 8, IntegerSamples(bytes8, 8)), {1, 8, 22050, 5},
                 Scaled(bytes8, 128.0, -1.0)),
        Accepted("16-bit stereo", SimpleWav(1, 2, 44100, 16, IntegerSamples(ints16, 16)), {2, 16, 44100, 3},
                 Scaled(ints16, 32768.0)),
        Accepted("24-bit mono", SimpleWav(1, 1, 48000, 24, IntegerSamples(ints24, 24)), {1, 24, 48000, 4},
                 Scaled(ints24, 8388608.0)),
        Accepted("32-bit float", SimpleWav(3, 2, 96000, 32, FloatSamples(floats)), {2, 32, 96000, 2},
                 {0.5, -0.25, 1.5, static_cast<double>(-1e-20f)}),
        Accepted("64-bit float", SimpleWav(3, 1, 8000, 64, DoubleSamples(doubles)), {1, 64, 8000, 3}, doubles),
        Accepted("non-finite floats read as 0", SimpleWav(3, 1, 8000, 32, FloatSamples({inf, 0.25f, -inf, nan})),
                 {1, 32, 8000, 4}, {0.0, 0.25, 0.0, 0.0}),
        Accepted("odd-sized chunk skipped without a pad byte",
                 WavBuilder().Chunk("LIST", {'a', 'b', 'c'}).Format(1, 1, 44100, 16).Data(pcm16).Build(),
                 {1, 16, 44100, 4}, pcmValues),
        Accepted("longer format chunk and empty data chunk skipped",
                 WavBuilder()
                     .Chunk("fmt ", FormatBody(1, 1, 44100, 16, 2))
                     .Data({})
                     .Chunk("fact", {1, 2, 3, 4})
                     .Data(pcm16)
                     .Build(),
                 {1, 16, 44100, 4}, pcmValues),
        Accepted("short format chunk changes nothing",
                 WavBuilder().Format(1, 1, 32000, 16).Chunk("fmt ", Bytes(14, 0)).Data(pcm16).Build(),
                 {1, 16, 32000, 4}, pcmValues),
        Accepted("truncated data holds fewer frames", truncated, {2, 16, 44100, 1}, {7 / 32768.0, 8 / 32768.0}),
        Accepted("huge declared size capped by the file",
                 WavBuilder().Format(1, 1, 44100, 16).Data(pcm16, 0xFFFFFFFFu).Build(), {1, 16, 44100, 4}, pcmValues),
        Accepted("rate 0 is the caller's to refuse", SimpleWav(1, 1, 0, 16, pcm16), {1, 16, 0, 4}, pcmValues),
        Accepted("65 channels", SimpleWav(1, 65, 44100, 8, Bytes(130, 192)), {65, 8, 44100, 2},
                 std::vector<double>(130, 0.5)),

        Refused("data before fmt", WavBuilder().Data(pcm16).Format(1, 1, 44100, 16).Build(), "before a usable format"),
        Refused("extensible format", SimpleWav(0xFFFE, 2, 44100, 16, pcm16), "tag 0xFFFE"),
        Refused("32-bit integers", SimpleWav(1, 1, 44100, 32, pcm16), "32 bits"),
        Refused("12-bit integers", SimpleWav(1, 1, 44100, 12, pcm16), "12 bits"),
        Refused("16-bit floats", SimpleWav(3, 1, 44100, 16, pcm16), "unsupported format"),
        Refused("no channels", SimpleWav(1, 0, 44100, 16, pcm16), "0 channels"),
        Refused("no data chunk", WavBuilder().Format(1, 1, 44100, 16).Chunk("LIST", {1, 2}).Build(), "no data chunk"),
        Refused("format chunk cut short", WavBuilder().Chunk("fmt ", Bytes(6, 1), 16).Build(), "cut short"),
        Refused("chunk beyond the end",
                WavBuilder().Chunk("LIST", {1, 2, 3, 4}, 0xFFFFFFF0u).Format(1, 1, 44100, 16).Build(), "past the end"),
        Refused("not RIFF", WavBuilder().Format(1, 1, 44100, 16).Data(pcm16).Build("RIFX"), "not a RIFF/WAVE"),
        Refused("not WAVE", WavBuilder().Format(1, 1, 44100, 16).Data(pcm16).Build("RIFF", "AVI "), "not a RIFF/WAVE"),
        Refused("shorter than a header", Bytes{'R', 'I', 'F', 'F', 0, 0}, "not a RIFF/WAVE"),
    };
}

TEST(WavReaderTest, AcceptsAndRefusesFormatsAsTheChunksSay)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        WavReader reader;
        // An ASSERT failure here returns from the whole test body, so the remaining cases are not
        // run.
        ASSERT_EQ(reader.OpenBytes(c.file), c.opens) << reader.Error();
        EXPECT_EQ(reader.Channels(), c.format.channels);
        EXPECT_EQ(reader.Bits(), c.format.bits);
        EXPECT_EQ(reader.SampleRate(), c.format.rate);
        EXPECT_EQ(reader.Frames(), c.format.frames);
        if (!c.opens) {
            // A refused reader reports no data position and yields no samples from ReadSamples.
            EXPECT_EQ(reader.DataPosition(), -1);
            EXPECT_NE(reader.Error().find(c.error), std::string::npos) << reader.Error();
            double out[4];
            EXPECT_EQ(reader.ReadSamples(out, 4), 0u);
            continue;
        }
        EXPECT_TRUE(reader.Error().empty());
        const std::vector<double> values = ReadAll(reader);
        // Checking the size first keeps the element loop from indexing past the end of the shorter
        // vector.
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i], c.values[i]) << "value " << i;
    }
}

TEST(WavReaderTest, DataPositionIsTheFirstDataByte)
{
    const Bytes pcm = IntegerSamples({1, 2}, 16);
    // 12 (RIFF header) + 8 + 3 (odd LIST, no pad) + 8 + 16 (fmt) + 8 (data header)
    WavReader reader;
    ASSERT_TRUE(reader.OpenBytes(WavBuilder().Chunk("LIST", {1, 2, 3}).Format(1, 1, 44100, 16).Data(pcm).Build()));
    // The sum is 55, counted from the first byte of the image.
    EXPECT_EQ(reader.DataPosition(), 12 + 11 + 24 + 8);
}

TEST(WavReaderTest, ReadSamplesStopsAtTheRequestAndTheData)
{
    const std::vector<std::int32_t> ints = {10, 20, 30, 40, 50, 60};
    // A chunk after the data must not be read as samples.
    const Bytes file = WavBuilder()
                           .Format(1, 2, 44100, 16)
                           .Data(IntegerSamples(ints, 16))
                           .Chunk("LIST", IntegerSamples({99, 99}, 16))
                           .Build();
    WavReader reader;
    ASSERT_TRUE(reader.OpenBytes(file));
    double out[10];
    // The count is in samples, not frames: 4 samples are two stereo frames, so out[3] is the
    // fourth value, 40.
    EXPECT_EQ(reader.ReadSamples(out, 4), 4u);
    EXPECT_EQ(out[3], 40 / 32768.0);
    // The read continues where the last one stopped, so the two samples are 50 and 60.
    EXPECT_EQ(reader.ReadSamples(out, 2), 2u);
    EXPECT_EQ(out[1], 60 / 32768.0);

    // Opening again starts the data over. A request for 10 samples is capped at the 6 data
    // samples, so the LIST chunk after the data is never read as samples.
    ASSERT_TRUE(reader.OpenBytes(file));
    EXPECT_EQ(reader.ReadSamples(out, 10), 6u);
}

// A bufferCount of 0 means one buffer per file channel. With more buffers than channels, buffer b
// gets channel b mod channels, so 5 buffers over 3 channels take 0, 1, 2, 0, 1. maxFrames caps the
// frames read.
TEST(WavReaderTest, DeinterleavesIntoBuffersAndRepeatsChannels)
{
    // Three frames of three channels: value = 100 x frame + channel.
    std::vector<std::int32_t> ints;
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 3; ++c)
            ints.push_back(100 * f + c);
    const Bytes threeChannels = SimpleWav(1, 3, 44100, 16, IntegerSamples(ints, 16));
    const Bytes mono = SimpleWav(1, 1, 44100, 16, IntegerSamples({5, 6, 7}, 16));

    struct Deinterleave {
        const char* name;
        const Bytes& file;
        std::uint32_t maxFrames;
        int bufferCount;
        std::uint32_t frames;
        std::vector<int> channelOfBuffer; // which file channel each buffer holds
    };
    const Deinterleave cases[] = {
        {"all channels", threeChannels, 10, 0, 3, {0, 1, 2}},
        {"first two channels", threeChannels, 10, 2, 3, {0, 1}},
        {"frame limit", threeChannels, 2, 3, 2, {0, 1, 2}},
        {"channels repeated", threeChannels, 3, 5, 3, {0, 1, 2, 0, 1}},
        {"mono into a pair", mono, 3, 2, 3, {0, 0}},
    };
    for (const Deinterleave& c : cases) {
        SCOPED_TRACE(c.name);
        WavReader reader;
        ASSERT_TRUE(reader.OpenBytes(c.file));
        std::vector<std::vector<double>> store(c.channelOfBuffer.size(), std::vector<double>(4, -99.0));
        std::vector<double*> buffers;
        for (auto& s : store)
            buffers.push_back(s.data());
        ASSERT_EQ(reader.ReadDeinterleaved(buffers.data(), c.maxFrames, c.bufferCount), c.frames);
        for (std::size_t b = 0; b < store.size(); ++b) {
            for (std::uint32_t f = 0; f < c.frames; ++f) {
                const int channel = c.channelOfBuffer[b];
                // The mono file holds 5, 6, 7 in its only channel, so every buffer expects 5 +
                // frame.
                const double expected =
                    (&c.file == &mono ? 5 + static_cast<int>(f) : 100 * static_cast<int>(f) + channel) / 32768.0;
                EXPECT_EQ(store[b][f], expected) << "buffer " << b << " frame " << f;
            }
            // Each buffer has 4 slots and at most 3 frames are read, so index c.frames is always
            // in range and must still hold the -99 fill.
            EXPECT_EQ(store[b][c.frames], -99.0) << "buffer " << b << " written past the frames read";
        }
    }
}

TEST(WavReaderTest, MoreThan64ChannelsAreNotDeinterleaved)
{
    // Every channel needs a buffer, so 64 channels read their one frame while 65 read nothing,
    // even though the 65-channel file opens.
    for (int channels : {64, 65}) {
        WavReader reader;
        ASSERT_TRUE(reader.OpenBytes(SimpleWav(1, channels, 44100, 8, Bytes(static_cast<std::size_t>(channels), 0))));
        std::vector<std::vector<double>> store(static_cast<std::size_t>(channels), std::vector<double>(1));
        std::vector<double*> buffers;
        for (auto& s : store)
            buffers.push_back(s.data());
        EXPECT_EQ(reader.ReadDeinterleaved(buffers.data(), 1, 0), channels == 64 ? 1u : 0u) << channels;
    }
}

TEST(WavReaderTest, OpensFilesThroughThePlatformReader)
{
    testutil::TempDir dir;
    const std::string path = dir.path + "/tone.wav";
    const Bytes file = SimpleWav(1, 1, 44100, 16, IntegerSamples({-16384, 16384}, 16));
    testutil::WriteText(path, std::string(file.begin(), file.end()));

    WavReader reader;
    // Open keeps the path it was given, and Close clears both the path and the frame count.
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.Path(), path);
    EXPECT_EQ(ReadAll(reader), (std::vector<double>{-0.5, 0.5}));
    reader.Close();
    EXPECT_TRUE(reader.Path().empty());
    EXPECT_EQ(reader.Frames(), 0u);

    // Failed opens name the file in the error. A directory is refused as not a regular file before
    // any header is read.
    EXPECT_FALSE(reader.Open(dir.path + "/missing.wav"));
    EXPECT_NE(reader.Error().find("missing.wav"), std::string::npos) << reader.Error();
    EXPECT_FALSE(reader.Open(dir.path));
    EXPECT_NE(reader.Error().find("not a regular file"), std::string::npos) << reader.Error();

    const std::string text = dir.path + "/text.wav";
    testutil::WriteText(text, "RIFF but not really");
    EXPECT_FALSE(reader.Open(text));
    // A file that is too short or wrongly tagged gets exactly this message, with the path in
    // quotes.
    EXPECT_EQ(reader.Error(), "\"" + text + "\": not a RIFF/WAVE file");
}

// Open reads the headers only and a read takes about what it was asked for,
// however large the file: the pool, the wave-table import and the panel's
// file check judge a file before its data (a sparse file of 900 MB).
TEST(WavReaderTest, OpenReadsTheHeadersAndReadsTakeWhatTheyAskFor)
{
    testutil::TempDir dir;
    const std::string path = dir.path + "/huge.wav";
    // 900000000 data bytes over 2 channels of 2 bytes each give the 225000000 frames checked
    // below.
    WriteSparseWav(path, 1, 2, 48000, 16, 900000000u);
    WavReader reader;
    std::uint64_t before = testutil::ProcessBytesRead();
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.Frames(), 225000000u);
    // Open must read only the headers, well under 1000 bytes, although the file is about 900 MB.
    EXPECT_LT(testutil::ProcessBytesRead() - before, 1000u);

    std::vector<double> left(4096, 1.0), right(4096, 1.0);
    double* buffers[2] = {left.data(), right.data()};
    before = testutil::ProcessBytesRead();
    EXPECT_EQ(reader.ReadDeinterleaved(buffers, 4096, 2), 4096u);
    // (Reading the count itself adds a few hundred bytes.)
    EXPECT_NEAR(testutil::ProcessBytesRead() - before, 4096.0 * 4, 1000);
    // The data is a hole in a sparse file, which reads as zero bytes, so every decoded sample is
    // 0.0.
    EXPECT_EQ(left[4095], 0.0);
    before = testutil::ProcessBytesRead();
    EXPECT_EQ(reader.ReadSamples(left.data(), 1000), 1000u);
    // 1000 mono-count samples of 2 bytes each come to about 2000 bytes.
    EXPECT_NEAR(testutil::ProcessBytesRead() - before, 2000.0, 1000);
}

// A file of thousands of empty chunks is refused after a bounded walk.
TEST(WavReaderTest, TheChunkWalkIsBounded)
{
    const Bytes pcm = IntegerSamples({1, 2}, 16);
    // The fmt and data chunks count toward the limit, hence chunks + 2. kMaxChunks - 2 junk chunks
    // reach the limit exactly and are accepted, while ten more than the limit are refused with an
    // error that mentions chunks.
    for (int chunks : {WavReader::kMaxChunks - 2, WavReader::kMaxChunks + 10}) {
        WavBuilder b;
        for (int i = 0; i < chunks; ++i)
            b.Chunk("JUNK", {});
        b.Format(1, 1, 44100, 16).Data(pcm);
        WavReader reader;
        const bool opened = reader.OpenBytes(b.Build());
        EXPECT_EQ(opened, chunks + 2 <= WavReader::kMaxChunks) << chunks;
        if (!opened) {
            EXPECT_NE(reader.Error().find("chunks"), std::string::npos) << reader.Error();
        }
    }
}

} // namespace
