// Wave-table import: table counts of WAV files of every length class, the
// stretch of short waveforms and .syx messages along the wrapped Hermite
// curve, the stored words against a direct DFT, and the .syx failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/StoredSpectrum.h"
#include "dsp/WavBuilder.h"
#include "dsp/WavetableImport.h"
#include "platform/TestUtil.h"

using namespace wavtest;
using wavetable::FileKind;

namespace {

// Frames per table and words per stored table; every offset below is a table index times this.
constexpr int kN = 2048;

class WavetableImportTest : public ::testing::Test {
protected:
    testutil::TempDir dir;

    // Writes the bytes under the fixture's temporary directory and returns the full path, so each
    // test can reuse a name and overwrite the earlier file.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir.path + "/" + name;
        testutil::WriteText(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
};

// A value of frame n in -1..1 that differs from table to table.
double Signal(std::uint32_t n)
{
    // The table index picks a harmonic from 1 to 7 and a cosine phase, so neighbouring tables
    // differ; 0.6 + 0.3 keeps every value inside -0.9..0.9.
    const std::uint32_t table = n / kN, i = n % kN;
    return 0.6 * std::sin(2.0 * std::numbers::pi * (1 + table % 7) * i / kN) + 0.3 * std::cos(0.37 * i + table);
}

std::vector<double> SignalValues(std::uint32_t frames)
{
    std::vector<double> v(frames);
    for (std::uint32_t n = 0; n < frames; ++n)
        v[n] = Signal(n);
    return v;
}

// Samples of a stored table, by direct synthesis from its words.
std::vector<double> TableOf(const std::vector<double>& words, int table)
{
    // The offset is formed in size_t before it reaches the pointer, so table k starts at word k ×
    // 2048.
    return tv::test::TableFromWords(words.data() + static_cast<std::size_t>(table) * kN);
}

double MaxDifference(const double* a, const double* b, int n)
{
    // Starts at zero, so n = 0 gives 0 and the result is the largest absolute difference.
    double d = 0.0;
    for (int i = 0; i < n; ++i)
        d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

// Catmull-Rom through s[j] and s[j + 1] with wrapped neighbours; point i of
// the stretched table lies at i x (count - 1) / 2047.
std::vector<double> ExpectedStretch(const std::vector<double>& s)
{
    // For count 1 every neighbour is s[0] and the table is flat; for count 2 both wrapped
    // neighbours are the other sample.
    const long count = static_cast<long>(s.size());
    std::vector<double> t(kN);
    // Both ends are pinned to the first and last input sample rather than taken from the curve.
    t[0] = s[0];
    t[kN - 1] = s[count - 1];
    for (int i = 1; i < kN - 1; ++i) {
        // For i in 1..2046, p stays below count - 1, so j + 1 never wraps and only the d neighbour
        // can. With count 600 and i = 1024, p = 613376 / 2047, so j = 299 and u is about 0.646.
        const double p = static_cast<double>(i) * (count - 1) / (kN - 1);
        const long j = static_cast<long>(std::floor(p));
        const double u = p - j;
        // The long type and the added count keep j - 1 non-negative when j is 0, so a wraps to the
        // last sample.
        const double a = s[(j - 1 + count) % count], b = s[j], c = s[(j + 1) % count], d = s[(j + 2) % count];
        // The cubic in its Hermite form: tangents (c - a) / 2 and (d - b) / 2.
        const double m0 = 0.5 * (c - a), m1 = 0.5 * (d - b);
        const double u2 = u * u, u3 = u2 * u;
        // At u = 0 this gives b and at u = 1 it gives c, so the curve passes through both samples.
        t[i] = (2 * u3 - 3 * u2 + 1) * b + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * c + (u3 - u2) * m1;
    }
    return t;
}

// One 410-byte wave-table message holding 21-bit sample values v.
Bytes SyxMessage(const std::vector<std::int32_t>& v, std::uint8_t command = 0x12)
{
    // An 8-byte header with the command at byte 4; samples start at byte 8.
    Bytes m = {0xF0, 0x3E, 0x13, 0x00, command, 0x00, 0x00, 0x00};
    for (std::int32_t x : v) {
        // Each value is split into three 7-bit groups, highest first, so a value must fit in 21
        // bits.
        m.push_back(static_cast<std::uint8_t>((x >> 14) & 0x7F));
        m.push_back(static_cast<std::uint8_t>((x >> 7) & 0x7F));
        m.push_back(static_cast<std::uint8_t>(x & 0x7F));
    }
    // 128 samples fill bytes 8..391; the rest is padded with 0x20 up to 410 bytes, and the last
    // byte is the 0xF7 end mark.
    m.resize(410, 0x20);
    m[409] = 0xF7;
    return m;
}

std::vector<std::int32_t> SyxValues(int seed)
{
    std::vector<std::int32_t> v(128);
    for (int i = 0; i < 128; ++i)
        v[i] = static_cast<std::int32_t>((static_cast<long>(i) * 48271 + seed * 7919) % 2097152);
    return v;
}

// The sample a 21-bit value stands for: v / (2^20 - 1), minus 2 with the top bit set.
double SyxSample(std::int32_t v)
{
    // 1048575 gives 1.0, 1048576 gives just above -1, and 2097151 gives 1 / 1048575, just above 0.
    return v / 1048575.0 - (v >= 1048576 ? 2.0 : 0.0);
}

TEST(WavetableImport, ExtensionsByTheirLastDot)
{
    const std::pair<const char*, FileKind> cases[] = {
        {"/a/b/saw.wav", FileKind::kWav},
        {"SAW.WAV", FileKind::kWav},
        {"x.Syx", FileKind::kSyx},
        {"/a/tables.wav/saw", FileKind::kOther},
        {"C:\\t.wav\\saw", FileKind::kOther},
        {"noext", FileKind::kOther},
        {"a.wave", FileKind::kOther},
        {"a.syx.txt", FileKind::kOther},
        {"", FileKind::kOther},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(wavetable::KindOfPath(path), kind) << path;
}

TEST(WavetableImport, SysexSamplesAndHermiteEnds)
{
    struct Case {
        std::uint8_t b0, b1, b2;
        double value;
    };
    const Case cases[] = {
        {0x40, 0x00, 0x00, 1048576.0 / 1048575.0 - 2.0},
        {0x3F, 0x7F, 0x7F, 1.0},
        {0x00, 0x00, 0x00, 0.0},
        {0x7F, 0x7F, 0x7F, 2097151.0 / 1048575.0 - 2.0},
        {0xC0, 0x80, 0x81, 1048577.0 / 1048575.0 - 2.0}, // the top bit of each byte is not read
    };
    for (const Case& c : cases) {
        // A zeroed message; sample 5 occupies bytes 8 + 3 × 5 = 23 through 25.
        std::uint8_t m[410] = {};
        m[8 + 3 * 5] = c.b0;
        m[9 + 3 * 5] = c.b1;
        m[10 + 3 * 5] = c.b2;
        EXPECT_DOUBLE_EQ(wavetable::DecodeSysexSample(m, 5), c.value);
    }
    // The last argument runs from the second point (0) to the third (1), so the outer two only
    // shape the curve.
    EXPECT_EQ(wavetable::HermiteInterpolate(4.0, -1.0, 3.0, 9.0, 0.0), -1.0);
    EXPECT_EQ(wavetable::HermiteInterpolate(4.0, -1.0, 3.0, 9.0, 1.0), 3.0);
    EXPECT_DOUBLE_EQ(wavetable::HermiteInterpolate(1.0, 2.0, 3.0, 4.0, 0.25), 2.25); // a line stays a line
}

TEST_F(WavetableImportTest, TableCountsOfWavFiles)
{
    struct Case {
        std::uint32_t frames;
        int tables;
    };
    // A whole multiple of 2048 keeps its count, so 100 × 2048 gives 100 and 65 × 2048 gives 65.
    // Any other length takes whole tables of 2048, at most 64: 6000 gives 2, 131071 gives 63, and
    // 133121 and 200000 give 64.
    const Case cases[] = {
        {2048, 1}, {4096, 2}, {6000, 2},    {200000, 64}, {100 * 2048, 100},
        {2049, 1}, {4095, 1}, {133120, 65}, {133121, 64}, {131071, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::vector<double> values = SignalValues(c.frames);
        // Format 3 is IEEE float; at 64 bits the doubles reach the reader unrounded.
        const std::string path = Write("t.wav", SimpleWav(3, 1, 44100, 64, DoubleSamples(values)));
        const wavetable::ImportResult r = wavetable::ImportFile(path);
        ASSERT_TRUE(r.ok) << r.error;
        // Frames beyond the last whole table are dropped; for 6000 frames, frames 4096..5999 play
        // no part.
        ASSERT_EQ(r.words.size(), static_cast<std::size_t>(c.tables) * kN);
        EXPECT_EQ(wavetable::WavTableCount(c.frames), c.tables);
        // The first and the last table, word for word against a direct DFT.
        for (int k : {0, c.tables - 1}) {
            const std::vector<double> expected =
                tv::test::StoredWords(values.data() + static_cast<std::size_t>(k) * kN);
            EXPECT_LT(MaxDifference(r.words.data() + static_cast<std::size_t>(k) * kN, expected.data(), kN), 1e-12)
                << "table " << k;
        }
    }
    EXPECT_EQ(wavetable::WavTableCount(0), 0);
    // A waveform shorter than 2048 frames still gives one table, stretched.
    EXPECT_EQ(wavetable::WavTableCount(600), 1);
    EXPECT_EQ(wavetable::WavTableCount(8192u * 2048u), wavetable::kMaxTables);
}

TEST_F(WavetableImportTest, OneTableComesBackThroughTheInverse)
{
    std::vector<std::int32_t> ints(kN);
    std::vector<double> values(kN);
    for (int i = 0; i < kN; ++i) {
        // Values are scaled to about ±18000, so they fit in 16 bits. Dividing by 32768 gives the
        // value a 16-bit sample is read as.
        ints[i] = static_cast<std::int32_t>(std::lround(20000.0 * Signal(static_cast<std::uint32_t>(i))));
        values[i] = ints[i] / 32768.0;
    }
    const wavetable::ImportResult r =
        wavetable::ImportFile(Write("Saw.WAV", SimpleWav(1, 1, 48000, 16, IntegerSamples(ints, 16))));
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<double> back = TableOf(r.words, 0);
    // Resynthesis from the words gives back the samples, so the stored spectrum loses nothing at
    // this length.
    EXPECT_LT(MaxDifference(back.data(), values.data(), kN), 1e-12);
}

TEST_F(WavetableImportTest, ShortWaveformsAreStretchedAlongTheWrappedCurve)
{
    // Each length below 2048 is stretched to one table. One frame gives a flat table, and 2047
    // frames give a stretch of almost exactly one.
    for (std::uint32_t frames : {600u, 2u, 1u, 2047u}) {
        SCOPED_TRACE(frames);
        std::vector<double> s(frames);
        for (std::uint32_t i = 0; i < frames; ++i)
            s[i] = std::sin(2.0 * std::numbers::pi * i / frames) + 0.25 * std::cos(6.0 * std::numbers::pi * i / frames);
        const wavetable::ImportResult r =
            wavetable::ImportFile(Write("short.wav", SimpleWav(3, 1, 44100, 64, DoubleSamples(s))));
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.words.size(), static_cast<std::size_t>(kN));
        const std::vector<double> table = TableOf(r.words, 0);
        const std::vector<double> expected = ExpectedStretch(s);
        EXPECT_NEAR(table[0], s[0], 1e-12);
        EXPECT_NEAR(table[kN - 1], s[frames - 1], 1e-12);
        // The wider bound allows for the FFT's rounding on the stretched values.
        EXPECT_LT(MaxDifference(table.data(), expected.data(), kN), 1e-9);
    }
}

TEST_F(WavetableImportTest, StereoFilesGiveTheirFirstChannel)
{
    std::vector<double> interleaved, left;
    for (int i = 0; i < 2 * kN; ++i) {
        left.push_back(Signal(static_cast<std::uint32_t>(i)));
        interleaved.push_back(left.back());
        // The second channel is a constant that would show in any table if it were mixed in.
        interleaved.push_back(-0.9);
    }
    const wavetable::ImportResult r =
        wavetable::ImportFile(Write("st.wav", SimpleWav(3, 2, 44100, 64, DoubleSamples(interleaved))));
    ASSERT_TRUE(r.ok) << r.error;
    // 4096 stereo frames give two tables from the first channel alone.
    ASSERT_EQ(r.words.size(), static_cast<std::size_t>(2 * kN));
    for (int k : {0, 1}) {
        const std::vector<double> t = TableOf(r.words, k);
        EXPECT_LT(MaxDifference(t.data(), left.data() + k * kN, kN), 1e-12) << k;
    }

    // The widest file the reader splits into channels.
    std::vector<std::int32_t> wide(64 * kN, -7);
    for (int i = 0; i < kN; ++i)
        wide[64 * i] = 3 * i;
    const wavetable::ImportResult w =
        wavetable::ImportFile(Write("wide.wav", SimpleWav(1, 64, 44100, 16, IntegerSamples(wide, 16))));
    ASSERT_TRUE(w.ok) << w.error;
    const std::vector<double> t = TableOf(w.words, 0);
    for (int i : {0, 1, 1000, kN - 1})
        EXPECT_NEAR(t[i], 3 * i / 32768.0, 1e-12) << i;
}

TEST_F(WavetableImportTest, SysexMessagesAndTheirFailures)
{
    // Each message's 128 samples stretched to 2048.
    const auto expectedTable = [](int seed) {
        std::vector<double> c;
        for (std::int32_t v : SyxValues(seed))
            c.push_back(SyxSample(v));
        return ExpectedStretch(c);
    };

    Bytes sixtyFour;
    // Seeds 0..63 give 64 different messages laid end to end, 410 bytes each.
    for (int k = 0; k < 64; ++k) {
        const Bytes m = SyxMessage(SyxValues(k));
        sixtyFour.insert(sixtyFour.end(), m.begin(), m.end());
    }
    wavetable::ImportResult r = wavetable::ImportFile(Write("bank.syx", sixtyFour));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.words.size(), 64u * kN);
    for (int k : {0, 17, 63}) {
        const std::vector<double> t = TableOf(r.words, k);
        EXPECT_LT(MaxDifference(t.data(), expectedTable(k).data(), kN), 1e-9) << k;
    }

    // A tail shorter than a message is ignored.
    Bytes three(sixtyFour.begin(), sixtyFour.begin() + 3 * 410 + 100);
    r = wavetable::ImportFile(Write("three.SYX", three));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.words.size(), 3u * kN);

    // A broken second header: table 0 imported, table 1 zero, the count kept.
    Bytes broken = SyxMessage(SyxValues(0));
    // Command 0x11 makes the second header fail. The import reports a failure but still replaces
    // the slot with two tables, the second all zero.
    const Bytes second = SyxMessage(SyxValues(1), 0x11);
    broken.insert(broken.end(), second.begin(), second.end());
    r = wavetable::ImportFile(Write("broken.syx", broken));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.replaced);
    ASSERT_EQ(r.words.size(), 2u * kN);
    EXPECT_LT(MaxDifference(TableOf(r.words, 0).data(), expectedTable(0).data(), kN), 1e-9);
    for (int i = 0; i < kN; ++i)
        ASSERT_EQ(r.words[kN + i], 0.0) << i;

    // No whole message: a failure that leaves the slot's tables alone.
    const Bytes message = SyxMessage(SyxValues(2));
    // An empty file and a message one byte short both give no tables, and replaced stays false.
    for (const Bytes& bytes : {Bytes{}, Bytes(message.begin(), message.begin() + 409)}) {
        r = wavetable::ImportFile(Write("short.syx", bytes));
        EXPECT_FALSE(r.ok) << bytes.size();
        EXPECT_FALSE(r.replaced) << bytes.size();
        EXPECT_TRUE(r.words.empty());
    }
}

TEST_F(WavetableImportTest, FilesThatCannotBeImported)
{
    // A format chunk with no data chunk.
    const std::string noData = Write("nodata.wav", WavBuilder().Format(1, 1, 44100, 16).Build());
    const std::string text = Write("notes.txt", Bytes{'a', 'b'});
    // More channels than the reader splits: it would deliver no frame at all.
    const std::string wide =
        Write("wide.wav", SimpleWav(1, 65, 44100, 16, IntegerSamples(std::vector<std::int32_t>(65 * kN, 1000), 16)));
    // A float value no wave table has (its words would be refused with any state).
    std::vector<double> loud(kN, 0.5);
    loud[100] = 1e4;
    const std::string loudFile = Write("loud.wav", SimpleWav(3, 1, 44100, 64, DoubleSamples(loud)));
    for (const std::string& path :
         {dir.path + "/missing.wav", dir.path + "/missing.syx", noData, text, dir.path, wide, loudFile}) {
        const wavetable::ImportResult r = wavetable::ImportFile(path);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_FALSE(r.replaced) << path;
        EXPECT_FALSE(r.error.empty()) << path;
    }
}

} // namespace
