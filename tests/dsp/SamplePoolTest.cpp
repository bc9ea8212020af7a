#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <gtest/gtest.h>
#include <latch>
#include <numbers>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "dsp/SamplePool.h"
#include "tests/dsp/WavBuilder.h"
#include "tests/platform/OpenWatch.h"
#include "platform/RealTimeThread.h"
#include "tests/platform/TestUtil.h"

using namespace wavtest;

namespace {

constexpr double kPi = std::numbers::pi;

class SamplePoolTest : public ::testing::Test {
protected:
    testutil::TempDir dir;
    SamplePool pool;

    std::string Write(const std::string& name, const Bytes& file)
    {
        const std::string path = dir.path + "/" + name;
        testutil::WriteText(path, std::string(file.begin(), file.end()));
        return path;
    }

    // A 64-bit float file of `frames` frames; value(frame, channel).
    template <typename Value>
    std::string WriteSignal(const std::string& name, int channels, std::uint32_t rate, std::uint32_t frames,
                            Value value)
    {
        std::vector<double> values;
        for (std::uint32_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                values.push_back(value(f, c));
        return Write(name, SimpleWav(3, channels, rate, 64, DoubleSamples(values)));
    }

    std::string WriteSine(const std::string& name, std::uint32_t rate, double frequency, double amplitude)
    {
        return WriteSignal(name, 1, rate, rate / 4, [&](std::uint32_t f, int) {
            return amplitude * std::sin(2.0 * kPi * frequency * f / rate);
        });
    }
};

// |H| of one cookbook low-pass section: the pool's filter, from the formulas.
double LowPassMagnitude(double cutoff, double q, double rate, double f)
{
    const double w0 = 2.0 * kPi * cutoff / rate;
    const double cw = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / rate), z2 = z1 * z1;
    const double b0 = (1.0 - cw) / 2.0, b1 = 1.0 - cw;
    return std::abs((b0 + b1 * z1 + b0 * z2) / ((1.0 + alpha) - 2.0 * cw * z1 + (1.0 - alpha) * z2));
}

// The four sections at 0.693 of the lower rate's Nyquist frequency.
double CascadeMagnitude(double lowerRate, double filterRate, double f)
{
    return std::pow(LowPassMagnitude(0.693 * lowerRate / 2.0, 0.707, filterRate, f), 4);
}

// Complex amplitude of frequency f over y[start, start + n) (a DFT bin).
std::complex<double> Bin(const std::vector<float>& y, std::size_t start, std::size_t n, double f, double rate)
{
    std::complex<double> sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<double>(y[start + i]) * std::polar(1.0, -2.0 * kPi * f * static_cast<double>(i) / rate);
    return 2.0 * sum / static_cast<double>(n);
}

// Gain of linear interpolation between samples at `rate` for frequency f,
// where none of the interpolation's images lands on f.
double InterpolationGain(double rate, double f)
{
    const double x = kPi * f / rate;
    return std::pow(std::sin(x) / x, 2);
}

TEST_F(SamplePoolTest, LengthIsFramesTimesTheRateRatioRoundedDown)
{
    struct Case {
        std::uint32_t fileRate, targetRate, frames;
        int channels;
    };
    const Case cases[] = {
        {48000, 48000, 1000, 1}, {22050, 44100, 1001, 2}, {96000, 48000, 1001, 1}, {44100, 48000, 1000, 2},
        {48000, 44100, 999, 1},  {48000, 48001, 10, 2},   {8000, 192000, 1, 1},    {44100, 96000, 4411, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames " << c.fileRate << " -> " << c.targetRate);
        const std::string path = WriteSignal("len" + std::to_string(n++) + ".wav", c.channels, c.fileRate, c.frames,
                                             [](std::uint32_t, int ch) { return ch == 0 ? 0.25 : -0.5; });
        std::string error;
        const auto s = pool.GetSample(path, c.targetRate, &error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->rate, c.targetRate);
        const std::uint64_t expected = std::uint64_t{c.frames} * c.targetRate / c.fileRate;
        EXPECT_EQ(s->length, expected);
        EXPECT_EQ(s->fileLength, c.frames);
        EXPECT_EQ(s->stereo, c.channels == 2);
        EXPECT_EQ(s->left.size(), expected);
        EXPECT_EQ(s->right.size(), c.channels == 2 ? expected : 0u);
        EXPECT_EQ(s->path, path);
        // The filters have unity gain at DC: once they have settled, each
        // channel holds its value.
        if (expected > 400) {
            EXPECT_NEAR(s->left[expected - 1], 0.25, 1e-6);
            if (c.channels == 2) {
                EXPECT_NEAR(s->right[expected - 1], -0.5, 1e-6);
            }
        }
    }
}

TEST_F(SamplePoolTest, SameLengthKeepsTheValues)
{
    const std::vector<std::int32_t> ints = {0, 16384, -32768, 32767, 1, -12345};
    const auto s = pool.GetSample(Write("mono16.wav", SimpleWav(1, 1, 48000, 16, IntegerSamples(ints, 16))), 48000);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->length, ints.size());
    for (std::size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(s->left[i], static_cast<float>(ints[i] / 32768.0)) << i;
    EXPECT_TRUE(s->right.empty());

    // A rate so close that the length does not change is not converted.
    const auto near = pool.GetSample(Write("near.wav", SimpleWav(1, 1, 48000, 16, IntegerSamples(ints, 16))), 48001);
    ASSERT_TRUE(near);
    ASSERT_EQ(near->length, ints.size());
    EXPECT_EQ(near->left[2], -1.0f);
}

// A sine keeps its frequency: two windows 0.1 s apart (a whole number of its
// cycles) hold the same complex amplitude, at the gain of the interpolation
// and the four sections.
TEST_F(SamplePoolTest, SineKeepsItsFrequencyAcrossRates)
{
    struct Case {
        std::uint32_t fileRate;
        double frequency;
        double interpolationGain;
    };
    const Case cases[] = {
        {44100, 1000, InterpolationGain(44100, 1000)},
        {44100, 5000, InterpolationGain(44100, 5000)},
        {88200, 10000, InterpolationGain(88200, 10000)},
        // Every output frame falls on an input frame.
        {96000, 1000, 1.0},
        {96000, 12000, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz from " << c.fileRate);
        const double amplitude = 0.5;
        const auto s = pool.GetSample(
            WriteSine("sine" + std::to_string(c.fileRate) + "_" + std::to_string(int(c.frequency)) + ".wav", c.fileRate,
                      c.frequency, amplitude),
            48000);
        ASSERT_TRUE(s);
        const double filterRate = std::max<double>(c.fileRate, 48000);
        const double expected = amplitude * c.interpolationGain *
                                CascadeMagnitude(std::min<double>(c.fileRate, 48000), filterRate, c.frequency);
        const std::complex<double> early = Bin(s->left, 2400, 4800, c.frequency, 48000);
        const std::complex<double> late = Bin(s->left, 7200, 4800, c.frequency, 48000);
        EXPECT_NEAR(std::abs(early) / expected, 1.0, 1e-3);
        EXPECT_LT(std::abs(late - early), 1e-5 * amplitude);
    }
}

// What would fold over (going down) or be imaged (going up) is suppressed at
// least as much as the four sections do at its frequency.
TEST_F(SamplePoolTest, FilterSuppressesAliases)
{
    struct Case {
        std::uint32_t fileRate;
        double frequency; // in the file
        double alias;     // where a plain interpolation puts it at 48 kHz
        double bound;     // the cascade's gain there, at its own rate
    };
    const Case cases[] = {
        {96000, 40000, 8000, CascadeMagnitude(48000, 96000, 40000)},
        {96000, 30000, 18000, CascadeMagnitude(48000, 96000, 30000)},
        {44100, 20000, 23900, CascadeMagnitude(44100, 48000, 23900)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz from " << c.fileRate);
        const double amplitude = 0.5;
        const auto s = pool.GetSample(
            WriteSine("alias" + std::to_string(int(c.frequency)) + ".wav", c.fileRate, c.frequency, amplitude), 48000);
        ASSERT_TRUE(s);
        EXPECT_LT(c.bound, 0.01);
        EXPECT_LE(std::abs(Bin(s->left, 4800, 4800, c.alias, 48000)), amplitude * c.bound + 1e-6);
    }
}

TEST_F(SamplePoolTest, UnusableFilesAreRefusedAndNotPooled)
{
    const Bytes pcm = IntegerSamples({1, 2, 3, 4, 5, 6}, 16);
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    const std::string fifo = dir.path + "/pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Bytes noFrames = SimpleWav(1, 2, 48000, 16, pcm);
    noFrames.resize(noFrames.size() - 10); // 2 of the 12 data bytes: not one 4-byte frame
    const Case cases[] = {
        {"missing", dir.path + "/missing.wav", "No such file"},
        {"FIFO", fifo, "not a regular file"},
        {"not WAVE", Write("text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}), "not a RIFF/WAVE"},
        {"no frames", Write("empty.wav", noFrames), "no sample frames"},
        {"three channels", Write("three.wav", SimpleWav(1, 3, 48000, 16, pcm)), "3 channels"},
        {"rate 0", Write("rate0.wav", SimpleWav(1, 1, 0, 16, pcm)), "sample rate of 0 Hz"},
        {"rate 8 Hz", Write("rate8.wav", SimpleWav(1, 1, 8, 8, Bytes(40000, 128))), "sample rate of 8 Hz"},
        {"rate 999 Hz", Write("rate999.wav", SimpleWav(1, 1, 999, 16, pcm)), "sample rate of 999 Hz"},
        {"rate above 1 MHz", Write("rate1M.wav", SimpleWav(1, 1, 1000001, 16, pcm)), "sample rate of 1000001 Hz"},
        {"shorter than a frame at the target rate", Write("short.wav", SimpleWav(1, 1, 96001, 16, {0, 0})),
         "too short"},
        // At 1 kHz into 48 kHz: 2796203 frames give 2^27 + 16 at the target rate.
        {"longer than 2^27 frames at the target rate", Write("long.wav", SimpleWav(1, 1, 1000, 8, Bytes(2796203, 128))),
         "longer than 134217728 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(pool.GetSample(c.path, 48000, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(pool.ReferenceCount(c.path, 48000), 0);
    }
}

// Files that claim a great deal are judged by their headers: refused before
// their data is read or anything is allocated (sparse files, so that they
// are as large as they claim without taking the disk).
TEST_F(SamplePoolTest, HugeFilesAreJudgedBeforeTheirDataIsRead)
{
    constexpr std::uint32_t kMB = 1000000;
    struct Case {
        const char* name;
        int tag, channels;
        std::uint32_t rate;
        int bits;
        std::uint32_t dataBytes;
        std::uint64_t room;
        const char* message; // empty: loaded
    };
    const Case cases[] = {
        {"900 MB of 16-bit mono at 48 kHz", 1, 1, 48000, 16, 900 * kMB, SamplePool::kMaxInstanceBytes,
         "longer than 134217728 frames"},
        {"900 MB of 12-bit mono", 1, 1, 48000, 12, 900 * kMB, SamplePool::kMaxInstanceBytes, "unsupported format"},
        {"900 MB of 3 channels", 1, 3, 48000, 16, 900 * kMB, SamplePool::kMaxInstanceBytes, "3 channels"},
        {"900 MB at 500 Hz", 1, 1, 500, 16, 900 * kMB, SamplePool::kMaxInstanceBytes, "sample rate of 500 Hz"},
        // 100 million frames: 400 MB of floats, more than the room left.
        {"200 MB, 256 MiB left", 1, 1, 48000, 16, 200 * kMB, 256u << 20,
         "would take 382 MiB at 48000 Hz; only 256 MiB of the 1024 MiB"},
        {"200 MB, nothing left", 1, 1, 48000, 16, 200 * kMB, 0, "only 0 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path + "/huge.wav";
        WriteSparseWav(path, c.tag, c.channels, c.rate, c.bits, c.dataBytes);
        const std::uint64_t before = testutil::ProcessBytesRead();
        std::string error;
        EXPECT_FALSE(pool.GetSample(path, 48000, &error, c.room));
        EXPECT_LT(testutil::ProcessBytesRead() - before, 64u * 1024) << "the data was read";
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(pool.ReferenceCount(path, 48000), 0);
    }

    // Room for the sample: loaded, its data read once.
    const std::string path = dir.path + "/fits.wav";
    WriteSparseWav(path, 1, 1, 48000, 16, 2 * kMB);
    const std::uint64_t before = testutil::ProcessBytesRead();
    const auto s = pool.GetSample(path, 48000, nullptr, 4u << 20);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->length, kMB);
    EXPECT_LT(testutil::ProcessBytesRead() - before, 2u * kMB + 128 * 1024);
    // The same record is refused to a caller with less room.
    std::string error;
    EXPECT_FALSE(pool.GetSample(path, 48000, &error, 3u << 20));
    EXPECT_NE(error.find("would take 4 MiB"), std::string::npos) << error;
    EXPECT_EQ(pool.ReferenceCount(path, 48000), 1);

    // A header that claims 4 GB in a file of 1000 bytes gives what is there.
    const std::string lying = dir.path + "/lying.wav";
    WriteSparseWav(lying, 1, 1, 48000, 16, 0xFFFFFFF0u, 1000);
    const auto small = pool.GetSample(lying, 48000);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->length, 500u);
}

// One record per path and rate: the same path at another rate is another
// record, converted for that rate.
TEST_F(SamplePoolTest, RecordsAreCountedSharedAndKeptWhileHeld)
{
    const std::string path = WriteSignal("shared.wav", 1, 24000, 100, [](std::uint32_t, int) { return 0.5; });

    auto first = pool.GetSample(path, 48000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->length, 200u);
    auto second = pool.GetSample(path, 48000);
    EXPECT_EQ(second, first);
    EXPECT_EQ(pool.ReferenceCount(path, 48000), 2);
    auto other = pool.GetSample(path, 44100);
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->length, 100u * 44100 / 24000);
    EXPECT_EQ(other->rate, 44100.0);
    EXPECT_EQ(pool.ReferenceCount(path, 44100), 1);
    EXPECT_EQ(pool.ReferenceCount(path, 48000), 2);

    pool.ReleaseSample("", 48000);
    pool.ReleaseSample(path + "x", 48000);
    pool.ReleaseSample(dir.path + "/SHARED.wav", 48000); // case matters
    pool.ReleaseSample(path, 96000);
    EXPECT_EQ(pool.ReferenceCount(path, 48000), 2);

    pool.ReleaseSample(path, 44100);
    EXPECT_EQ(pool.ReferenceCount(path, 44100), 0);
    pool.ReleaseSample(path, 48000);
    EXPECT_EQ(pool.ReferenceCount(path, 48000), 1);
    pool.ReleaseSample(path, 48000);
    EXPECT_EQ(pool.ReferenceCount(path, 48000), 0);
    // Out of the list, but whoever holds the record keeps using it.
    const std::weak_ptr<const SampleData> watch = first;
    EXPECT_NEAR(first->left[100], 0.5f, 1e-6);

    auto third = pool.GetSample(path, 48000);
    ASSERT_TRUE(third);
    EXPECT_NE(third, first);
    EXPECT_EQ(third->length, 200u);
    EXPECT_EQ(pool.ReferenceCount(path, 48000), 1);

    first.reset();
    EXPECT_FALSE(watch.expired());
    second.reset();
    EXPECT_TRUE(watch.expired()) << "a record nobody holds is freed";
}

// A file that failed is not opened again while it stays as it was; a changed
// file, another rate or the user's new choice tries it again.
TEST_F(SamplePoolTest, AFailedFileIsRememberedUntilItChanges)
{
    const Bytes twelveBit = SimpleWav(1, 1, 48000, 12, Bytes(2000, 0));
    const std::string path = Write("bad.wav", twelveBit);
    testutil::OpenWatch watch(path);
    ASSERT_TRUE(watch.Watching());

    std::string first, again;
    EXPECT_FALSE(pool.GetSample(path, 48000, &first));
    EXPECT_EQ(watch.Opens(), 1);
    for (int voice = 0; voice < 16; ++voice)
        EXPECT_FALSE(pool.GetSample(path, 48000, &again));
    EXPECT_EQ(watch.Opens(), 0) << "a remembered failure was read again";
    EXPECT_EQ(again, first);

    pool.ForgetFailure(path);
    EXPECT_FALSE(pool.GetSample(path, 48000));
    EXPECT_EQ(watch.Opens(), 1);

    EXPECT_FALSE(pool.GetSample(path, 44100));
    EXPECT_EQ(watch.Opens(), 1);

    // The file fixed in place (same size, new content and time): loaded.
    Bytes fixed = SimpleWav(1, 1, 48000, 16, Bytes(2000, 0));
    ASSERT_EQ(fixed.size(), twelveBit.size());
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    Write("bad.wav", fixed);
    const struct timespec later[2] = {{before.st_mtim.tv_sec + 5, 0}, {before.st_mtim.tv_sec + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    watch.Opens();
    EXPECT_TRUE(pool.GetSample(path, 44100));
    EXPECT_GE(watch.Opens(), 1);
}

// On the audio thread only a listed record is handed out: nothing is opened.
TEST_F(SamplePoolTest, TheAudioThreadLoadsNothing)
{
    const std::string listed = WriteSignal("listed.wav", 1, 48000, 100, [](std::uint32_t, int) { return 0.5; });
    const std::string unlisted = WriteSignal("unlisted.wav", 1, 48000, 100, [](std::uint32_t, int) { return 0.5; });
    const auto record = pool.GetSample(listed, 48000);
    ASSERT_TRUE(record);
    testutil::OpenWatch watch(unlisted);
    testutil::OpenWatch listedWatch(listed);
    {
        const platform::RealTimeScope audio;
        EXPECT_EQ(pool.GetSample(listed, 48000), record);
        std::string error;
        EXPECT_FALSE(pool.GetSample(listed, 44100, &error)) << "listed at another rate only";
        EXPECT_FALSE(pool.GetSample(unlisted, 48000, &error));
        EXPECT_NE(error.find("audio thread"), std::string::npos) << error;
    }
    EXPECT_EQ(watch.Opens(), 0);
    EXPECT_EQ(listedWatch.Opens(), 0);
    EXPECT_EQ(pool.ReferenceCount(listed, 48000), 2);
    EXPECT_TRUE(pool.GetSample(unlisted, 48000)) << "refused on the audio thread, not remembered as failed";
}

// Two plug-in objects on two host threads share the process-wide pool.
TEST_F(SamplePoolTest, TwoObjectsOnTwoThreadsShareOneRecord)
{
    SamplePool& shared = SamplePool::Shared();
    const std::string path =
        WriteSignal("threads.wav", 2, 44100, 4410, [](std::uint32_t f, int c) { return std::sin(0.01 * f + c); });

    std::shared_ptr<const SampleData> held[2];
    std::latch loaded(3), released(3);
    std::latch check(1);
    auto object = [&](int i) {
        held[i] = shared.GetSample(path, 48000);
        loaded.count_down();
        check.wait();
        shared.ReleaseSample(path, 48000);
        released.count_down();
    };
    std::thread a(object, 0), b(object, 1);
    loaded.arrive_and_wait();
    ASSERT_TRUE(held[0]);
    EXPECT_EQ(held[0], held[1]);
    EXPECT_EQ(shared.ReferenceCount(path, 48000), 2);
    check.count_down();
    released.arrive_and_wait();
    a.join();
    b.join();
    EXPECT_EQ(shared.ReferenceCount(path, 48000), 0);
    EXPECT_EQ(held[0]->length, 4800u);

    // Loads and releases racing: every call gets the whole record, and the
    // counts come back to 0.
    std::atomic<int> bad{0};
    std::latch go(2);
    auto churn = [&] {
        go.arrive_and_wait();
        for (int i = 0; i < 300; ++i) {
            const auto s = shared.GetSample(path, 48000);
            if (!s || s->length != 4800 || s->right.size() != 4800)
                ++bad;
            shared.ReleaseSample(path, 48000);
        }
    };
    std::thread c(churn), d(churn);
    c.join();
    d.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(shared.ReferenceCount(path, 48000), 0);
}

} // namespace
