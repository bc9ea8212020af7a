// Samples named by program states, through the built library as a host loads
// it: every instance plays its samples converted for its own rate, whatever
// rates the other instances of the process run at, and a sample file that
// claims to be huge is refused from its header without its data being read.
//
// The rate table must be the first test of this file: its first instance is
// the first the process makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "tests/dsp/WavBuilder.h"
#include "tests/host/Analysis.h"
#include "tests/platform/TestUtil.h"
#include "tools/host/TestHost.h"

namespace {

namespace fs = std::filesystem;
using tv::test::TestHost;

constexpr double kToneHz = 1000.0;
constexpr double kToneSeconds = 0.5;
constexpr double kOffset = 0.5; // the tone rides on it, so that every played frame is non-zero

// 0.5 s of a 1 kHz tone above a constant: frame i of a file at `rate`.
double ToneAt(std::uint32_t i, double rate)
{
    return kOffset + 0.25 * std::sin(2.0 * std::numbers::pi * kToneHz * i / rate);
}

// The tone as the file stores it (8-bit, 16-bit or 64-bit float), and the
// values the reader makes of it.
std::vector<double> WriteTone(const fs::path& path, std::uint32_t rate, int bits)
{
    const auto frames = static_cast<std::uint32_t>(rate * kToneSeconds);
    wavtest::Bytes data;
    std::vector<double> stored;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double v = ToneAt(i, rate);
        if (bits == 8) {
            const auto u = static_cast<std::uint8_t>(std::lround((v + 1.0) * 128.0));
            data.push_back(u);
            stored.push_back(u / 128.0 - 1.0);
        } else if (bits == 16) {
            const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
            wavtest::PutLe(data, static_cast<std::uint16_t>(s), 2);
            stored.push_back(s / 32768.0);
        } else {
            const wavtest::Bytes d = wavtest::DoubleSamples({v});
            data.insert(data.end(), d.begin(), d.end());
            stored.push_back(v);
        }
    }
    const wavtest::Bytes file = wavtest::SimpleWav(bits == 64 ? 3 : 1, 1, rate, bits, data);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return stored;
}

// An instance as a host makes one: open, rate, block size, resume, the
// program chunk.
std::unique_ptr<TestHost> OpenInstance(double rate, const std::vector<std::uint8_t>& chunk)
{
    auto host = std::make_unique<TestHost>();
    const char* plugin = std::getenv("TARNVALE_PLUGIN");
    EXPECT_NE(plugin, nullptr);
    if (!plugin || !host->Load(plugin)) {
        ADD_FAILURE() << host->Error();
        return nullptr;
    }
    host->Open();
    host->SetSampleRate(rate);
    host->SetBlockSize(512);
    host->Resume();
    EXPECT_EQ(host->SetChunk(chunk, true), 1);
    return host;
}

// What the left output makes of a note at the root key: the frames from the
// first non-zero one to the last, and the tone's pitch over them once the
// voice's output envelope has risen (its attack takes 5 ms).
struct Played {
    std::vector<float> frames;
    std::size_t settled = 0; // the first frame past the attack
    double pitch = 0.0;
};

Played PlayRootKey(TestHost& host)
{
    host.SendMidi({{0, {0x90, 60, 100}}});
    const auto out = host.Render(static_cast<int>(host.SampleRate() * (kToneSeconds + 0.25)));
    host.SendMidi({{0, {0x80, 60, 0}}});
    host.Render(host.BlockSize());
    const std::vector<float>& y = out[0];
    std::size_t first = 0, last = y.size();
    while (first < y.size() && y[first] == 0.0f)
        ++first;
    while (last > first && y[last - 1] == 0.0f)
        --last;
    Played p;
    p.frames.assign(y.begin() + static_cast<long>(first), y.begin() + static_cast<long>(last));
    p.settled = std::min(p.frames.size(), static_cast<std::size_t>(host.SampleRate() / 100));
    std::vector<float> tone(p.frames.begin() + static_cast<long>(p.settled), p.frames.end());
    for (float& v : tone)
        v -= static_cast<float>(kOffset);
    p.pitch = tv::test::ZeroCrossingFrequency(tone, host.SampleRate());
    return p;
}

TEST(SampleFiles, EveryInstancePlaysItsSamplesAtItsOwnRate)
{
    tv::test::TempHome home;
    const fs::path dir = home.Path();
    struct Row {
        const char* what;
        std::uint32_t fileRate;
        int bits;
        double rate;
        const char* file; // several rows may name one file
    };
    // In this order: each row's instance is made after the row before.
    const Row rows[] = {
        {"the process's first instance", 48000, 8, 48000, "a48.wav"},
        {"", 44100, 16, 96000, "b44.wav"},
        {"after one at 96 kHz", 24000, 16, 48000, "c24.wav"},
        {"", 48000, 64, 192000, "d48.wav"},
        {"after one at 192 kHz", 48000, 64, 48000, "e48.wav"},
        {"a file another rate has loaded", 44100, 16, 44100, "b44.wav"},
        {"", 44100, 16, 22050, "f44.wav"},
    };
    struct Instance {
        std::unique_ptr<TestHost> host;
        std::vector<float> firstPlay;
    };
    std::vector<Instance> instances;
    std::printf("%-32s %9s %9s %9s %9s %9s %9s %11s\n", "case", "file Hz", "prev Hz", "rate Hz", "frames", "expected",
                "pitch Hz", "max |error|");
    double previous = 0.0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        const std::vector<double> stored = WriteTone(dir / r.file, r.fileRate, r.bits);
        Instance in{OpenInstance(r.rate, tv::test::SamplePlayerChunk((dir / r.file).string())), {}};
        ASSERT_TRUE(in.host);
        const Played p = PlayRootKey(*in.host);
        // A player stops on the step that reaches the sample's last frame,
        // before that step's value is heard: L frames at the rate play L - 2.
        const auto expected = static_cast<std::size_t>(std::floor(stored.size() * r.rate / r.fileRate)) - 2;
        // At the file's own rate the frames are the file's values.
        double error = 0.0;
        if (r.rate == r.fileRate)
            for (std::size_t i = p.settled; i < std::min(p.frames.size(), stored.size()); ++i)
                error = std::max(error, std::fabs(p.frames[i] - stored[i]));
        char prev[16] = "-";
        if (previous > 0.0)
            std::snprintf(prev, sizeof prev, "%.0f", previous);
        std::printf("%-32s %9u %9s %9.0f %9zu %9zu %9.2f %11s\n", r.what, r.fileRate, prev, r.rate, p.frames.size(),
                    expected, p.pitch, r.rate == r.fileRate ? std::to_string(error).c_str() : "-");
        EXPECT_EQ(p.frames.size(), expected);
        EXPECT_NEAR(p.pitch, kToneHz, 0.5);
        if (r.rate == r.fileRate) {
            EXPECT_LT(error, 1e-6);
        }
        in.firstPlay = p.frames;
        instances.push_back(std::move(in));
        previous = r.rate;
    }

    // Every instance, with all the others open, plays as it did.
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const Played again = PlayRootKey(*instances[i].host);
        const std::vector<float>& first = instances[i].firstPlay;
        ASSERT_EQ(again.frames.size(), first.size()) << rows[i].file;
        EXPECT_TRUE(std::equal(first.begin() + static_cast<long>(again.settled), first.end(),
                               again.frames.begin() + static_cast<long>(again.settled)))
            << rows[i].file;
    }

    // An open instance given another rate plays its sample converted for it.
    TestHost& c24 = *instances[2].host;
    c24.Suspend();
    c24.SetSampleRate(96000);
    c24.Resume();
    const Played p = PlayRootKey(c24);
    std::printf("%-32s %9u %9.0f %9.0f %9zu %9u %9.2f %11s\n", "the same instance, rate changed", 24000u, 48000.0,
                96000.0, p.frames.size(), 47998u, p.pitch, "-");
    EXPECT_EQ(p.frames.size(), 47998u);
    EXPECT_NEAR(p.pitch, kToneHz, 0.5);
}

// A state naming a 900 MB file (a sparse file: it takes no room on disk)
// that the rules refuse: the header refuses it, the data is not read, and the
// program is taken without the sample.
TEST(SampleFiles, AHugeFileNamedByAStateIsRefusedFromItsHeader)
{
    tv::test::TempHome home;
    const std::string path = (home.Path() / "huge.wav").string();
    wavtest::WriteSparseWav(path, 1, 1, 48000, 16, 900000000u); // 450 million frames
    const std::vector<std::uint8_t> chunk = tv::test::SamplePlayerChunk(path);
    const std::uint64_t before = testutil::ProcessBytesRead();
    std::unique_ptr<TestHost> host = OpenInstance(48000, chunk);
    ASSERT_TRUE(host);
    EXPECT_LT(testutil::ProcessBytesRead() - before, 64u << 20) << "the sample's data was read";
    EXPECT_EQ(tv::test::Peak(PlayRootKey(*host).frames), 0.0);
}

} // namespace
