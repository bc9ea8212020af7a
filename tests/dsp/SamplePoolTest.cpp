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
#include "dsp/WavBuilder.h"
#include "platform/OpenWatch.h"
#include "platform/RealTimeThread.h"
#include "platform/TestUtil.h"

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
        pool.SetTargetRate(c.targetRate);
        const std::string path = WriteSignal("len" + std::to_string(n++) + ".wav", c.channels, c.fileRate, c.frames,
                                             [](std::uint32_t, int ch) { return ch == 0 ? 0.25 : -0.5; });
        std::string error;
        const auto s = pool.GetSample(path, &error);
        ASSERT_TRUE(s) << error;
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
    pool.SetTargetRate(48000);
    const auto s = pool.GetSample(Write("mono16.wav", SimpleWav(1, 1, 48000, 16, IntegerSamples(ints, 16))));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->length, ints.size());
    for (std::size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(s->left[i], static_cast<float>(ints[i] / 32768.0)) << i;
    EXPECT_TRUE(s->right.empty());

    // A rate so close that the length does not change is not converted.
    pool.SetTargetRate(48001);
    const auto near = pool.GetSample(Write("near.wav", SimpleWav(1, 1, 48000, 16, IntegerSamples(ints, 16))));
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
        pool.SetTargetRate(48000);
        const double amplitude = 0.5;
        const auto s = pool.GetSample(
            WriteSine("sine" + std::to_string(c.fileRate) + "_" + std::to_string(int(c.frequency)) + ".wav", c.fileRate,
                      c.frequency, amplitude));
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
    pool.SetTargetRate(48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz from " << c.fileRate);
        const double amplitude = 0.5;
        const auto s = pool.GetSample(
            WriteSine("alias" + std::to_string(int(c.frequency)) + ".wav", c.fileRate, c.frequency, amplitude));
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
    pool.SetTargetRate(48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(pool.GetSample(c.path, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(pool.ReferenceCount(c.path), 0);
    }
}

TEST_F(SamplePoolTest, RecordsAreCountedSharedAndKeptWhileHeld)
{
    pool.SetTargetRate(44100);
    pool.SetTargetRate(48000); // the most recent rate before the first load counts
    const std::string path = WriteSignal("shared.wav", 1, 24000, 100, [](std::uint32_t, int) { return 0.5; });

    auto first = pool.GetSample(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->length, 200u);
    pool.SetTargetRate(44100);
    auto second = pool.GetSample(path);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->length, 200u);
    EXPECT_EQ(pool.ReferenceCount(path), 2);

    pool.ReleaseSample("");
    pool.ReleaseSample(path + "x");
    pool.ReleaseSample(dir.path + "/SHARED.wav"); // case matters
    EXPECT_EQ(pool.ReferenceCount(path), 2);

    pool.ReleaseSample(path);
    EXPECT_EQ(pool.ReferenceCount(path), 1);
    pool.ReleaseSample(path);
    EXPECT_EQ(pool.ReferenceCount(path), 0);
    // Out of the list, but whoever holds the record keeps using it.
    const std::weak_ptr<const SampleData> watch = first;
    EXPECT_NEAR(first->left[100], 0.5f, 1e-6);

    auto third = pool.GetSample(path);
    ASSERT_TRUE(third);
    EXPECT_NE(third, first);
    EXPECT_EQ(third->length, 100u * 44100 / 24000);
    EXPECT_EQ(pool.ReferenceCount(path), 1);

    first.reset();
    EXPECT_FALSE(watch.expired());
    second.reset();
    EXPECT_TRUE(watch.expired()) << "a record nobody holds is freed";
}

// A file that failed is not opened again while it stays as it was; a changed
// file, another target rate or the user's new choice tries it again.
TEST_F(SamplePoolTest, AFailedFileIsRememberedUntilItChanges)
{
    pool.SetTargetRate(48000);
    const Bytes twelveBit = SimpleWav(1, 1, 48000, 12, Bytes(2000, 0));
    const std::string path = Write("bad.wav", twelveBit);
    testutil::OpenWatch watch(path);
    ASSERT_TRUE(watch.Watching());

    std::string first, again;
    EXPECT_FALSE(pool.GetSample(path, &first));
    EXPECT_EQ(watch.Opens(), 1);
    for (int voice = 0; voice < 16; ++voice)
        EXPECT_FALSE(pool.GetSample(path, &again));
    EXPECT_EQ(watch.Opens(), 0) << "a remembered failure was read again";
    EXPECT_EQ(again, first);

    pool.ForgetFailure(path);
    EXPECT_FALSE(pool.GetSample(path));
    EXPECT_EQ(watch.Opens(), 1);

    pool.SetTargetRate(44100);
    EXPECT_FALSE(pool.GetSample(path));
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
    EXPECT_TRUE(pool.GetSample(path));
    EXPECT_GE(watch.Opens(), 1);
}

// On the audio thread only a listed record is handed out: nothing is opened.
TEST_F(SamplePoolTest, TheAudioThreadLoadsNothing)
{
    pool.SetTargetRate(48000);
    const std::string listed = WriteSignal("listed.wav", 1, 48000, 100, [](std::uint32_t, int) { return 0.5; });
    const std::string unlisted = WriteSignal("unlisted.wav", 1, 48000, 100, [](std::uint32_t, int) { return 0.5; });
    const auto record = pool.GetSample(listed);
    ASSERT_TRUE(record);
    testutil::OpenWatch watch(unlisted);
    {
        const platform::RealTimeScope audio;
        EXPECT_EQ(pool.GetSample(listed), record);
        std::string error;
        EXPECT_FALSE(pool.GetSample(unlisted, &error));
        EXPECT_NE(error.find("audio thread"), std::string::npos) << error;
    }
    EXPECT_EQ(watch.Opens(), 0);
    EXPECT_EQ(pool.ReferenceCount(listed), 2);
    EXPECT_TRUE(pool.GetSample(unlisted)) << "refused on the audio thread, not remembered as failed";
}

// Two plug-in objects on two host threads share the process-wide pool.
TEST_F(SamplePoolTest, TwoObjectsOnTwoThreadsShareOneRecord)
{
    SamplePool& shared = SamplePool::Shared();
    shared.SetTargetRate(48000);
    const std::string path =
        WriteSignal("threads.wav", 2, 44100, 4410, [](std::uint32_t f, int c) { return std::sin(0.01 * f + c); });

    std::shared_ptr<const SampleData> held[2];
    std::latch loaded(3), released(3);
    std::latch check(1);
    auto object = [&](int i) {
        held[i] = shared.GetSample(path);
        loaded.count_down();
        check.wait();
        shared.ReleaseSample(path);
        released.count_down();
    };
    std::thread a(object, 0), b(object, 1);
    loaded.arrive_and_wait();
    ASSERT_TRUE(held[0]);
    EXPECT_EQ(held[0], held[1]);
    EXPECT_EQ(shared.ReferenceCount(path), 2);
    check.count_down();
    released.arrive_and_wait();
    a.join();
    b.join();
    EXPECT_EQ(shared.ReferenceCount(path), 0);
    EXPECT_EQ(held[0]->length, 4800u);

    // Loads and releases racing: every call gets the whole record, and the
    // counts come back to 0.
    std::atomic<int> bad{0};
    std::latch go(2);
    auto churn = [&] {
        go.arrive_and_wait();
        for (int i = 0; i < 300; ++i) {
            const auto s = shared.GetSample(path);
            if (!s || s->length != 4800 || s->right.size() != 4800)
                ++bad;
            shared.ReleaseSample(path);
        }
    };
    std::thread c(churn), d(churn);
    c.join();
    d.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(shared.ReferenceCount(path), 0);
}

} // namespace
