// Runs tarnvale-render as a program: renders through a third-party instrument
// (amsynth's VST build, when installed) and refuses bad input.
#include "tests/host/Analysis.h"
#include "tests/host/BuiltProgram.h"
#include "tests/tools/SmfBytes.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tv::test::Bytes;

constexpr const char* kThirdPartyPlugin = "/usr/lib/vst/amsynth_vst.so";

std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void Replace(std::string& s, const std::string& from, const std::string& to)
{
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

bool ThirdPartyPluginUsable()
{
    std::FILE* f = std::fopen(kThirdPartyPlugin, "rb");
    if (!f)
        return false;
    unsigned char ident[5] = {};
    const bool read = std::fread(ident, 1, sizeof ident, f) == sizeof ident;
    std::fclose(f);
    return read && ident[4] == (sizeof(void*) == 8 ? 2 : 1);
}

struct Wav {
    SF_INFO info{};
    std::vector<float> left, right;
};

bool ReadWav(const fs::path& path, Wav& wav)
{
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (!f)
        return false;
    std::vector<float> data(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
    const sf_count_t got = sf_readf_float(f, data.data(), wav.info.frames);
    sf_close(f);
    if (got != wav.info.frames || wav.info.channels != 2)
        return false;
    for (sf_count_t i = 0; i < got; ++i) {
        wav.left.push_back(data[static_cast<std::size_t>(i) * 2]);
        wav.right.push_back(data[static_cast<std::size_t>(i) * 2 + 1]);
    }
    return true;
}

class RenderTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tv-render-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        fs::create_directories(mDir / "home/.local/share");
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }

    struct Result {
        int code = -1;
        std::string output;
    };

    // Runs the tool with `args`, where {dir} names the test's folder and
    // {plugin} the third-party instrument. `loadsPlugin`: the run gets as far
    // as loading that plug-in, which leaks and is unloaded before exit, where
    // a leak check could no longer tell its allocations from ours.
    Result Run(std::string args, bool loadsPlugin)
    {
        Replace(args, "{dir}", mDir.string());
        Replace(args, "{plugin}", kThirdPartyPlugin);
        const std::string command = "HOME=" + Quote((mDir / "home").string()) +
                                    (loadsPlugin ? " ASAN_OPTIONS=detect_leaks=0 " : " ") +
                                    tv::test::BuiltProgramCommand(Quote(TV_RENDER_TOOL)) + " " + args + " 2>&1";
        Result r;
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return r;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            r.output.append(buffer, n);
        const int status = pclose(pipe);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    void WriteFile(const std::string& name, const Bytes& data)
    {
        std::ofstream(mDir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }

    fs::path mDir;
};

TEST_F(RenderTool, RendersMidiFileToWav)
{
    if (!ThirdPartyPluginUsable())
        GTEST_SKIP() << kThirdPartyPlugin << " is not installed for this word size";
    // One second of A4 (960 ticks at 480 per quarter and 120 beats per minute).
    using namespace tv::test;
    WriteFile("a4.mid",
              Cat({Header(0, 1, 480), Track(Cat({{0x00, 0x90, 69, 100, 0x87, 0x40, 0x80, 69, 0}, kEndOfTrack}))}));

    const struct {
        const char* format;
        int subtype;
    } cases[] = {{"float", SF_FORMAT_FLOAT}, {"pcm24", SF_FORMAT_PCM_24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const Result r = Run(std::string("--plugin {plugin} --midi {dir}/a4.mid --rate 44100 --block 300 --tail 0.5 "
                                         "-o {dir}/a4.wav --format ") +
                                 c.format,
                             true);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("peak"), std::string::npos) << r.output;

        Wav wav;
        ASSERT_TRUE(ReadWav(mDir / "a4.wav", wav));
        EXPECT_EQ(wav.info.samplerate, 44100);
        EXPECT_EQ(wav.info.frames, 66150); // 1.5 s
        EXPECT_EQ(wav.info.format & SF_FORMAT_SUBMASK, c.subtype);

        const std::span<const float> left(wav.left);
        EXPECT_GT(Rms(left.first(44100)), 0.01);
        EXPECT_GT(Rms(std::span<const float>(wav.right).first(44100)), 0.01);
        EXPECT_LT(Peak(left.last(11025)), 1e-3) << "still sounding after the note-off";
        const double f0 = EstimateFundamental(left.subspan(22050, 8192), 44100.0);
        EXPECT_NEAR(Cents(f0, 440.0), 0.0, 5.0) << f0 << " Hz";
    }
}

TEST_F(RenderTool, PlaysBuiltInPhrase)
{
    if (!ThirdPartyPluginUsable())
        GTEST_SKIP() << kThirdPartyPlugin << " is not installed for this word size";
    const Result r = Run("--plugin {plugin} --tail 1 -o {dir}/phrase.wav", true);
    ASSERT_EQ(r.code, 0) << r.output;

    Wav wav;
    ASSERT_TRUE(ReadWav(mDir / "phrase.wav", wav));
    EXPECT_EQ(wav.info.samplerate, 48000);
    EXPECT_GE(wav.info.frames, 9 * 48000);
    EXPECT_LT(wav.info.frames, 10 * 48000);
    EXPECT_EQ(wav.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    // The phrase sounds throughout its eight seconds and ends in the tail.
    const std::span<const float> left(wav.left);
    for (int half = 0; half < 16; ++half)
        EXPECT_GT(tv::test::Rms(left.subspan(static_cast<std::size_t>(half) * 24000, 24000)), 0.01)
            << "at " << half * 0.5 << " s";
    EXPECT_LT(tv::test::Peak(left.last(12000)), 1e-3);
}

// A WAV file on the inputs, through the factory's filter echo for the effect
// loader (the built library, program 63): a mono file feeds both channels.
TEST_F(RenderTool, FeedsAWavFileToTheInputs)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open((mDir / "in.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * double(i) / 48000.0));
    sf_writef_float(f, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(f);

    for (const bool withInput : {true, false}) {
        SCOPED_TRACE(withInput);
        const Result r = Run(
            std::string("--program 63 --tail 0 -o {dir}/fx.wav") + (withInput ? " --input {dir}/in.wav" : ""), false);
        ASSERT_EQ(r.code, 0) << r.output;
        Wav wav;
        ASSERT_TRUE(ReadWav(mDir / "fx.wav", wav));
        for (const auto* ch : {&wav.left, &wav.right}) {
            const std::span<const float> second = std::span<const float>(*ch).first(48000);
            if (withInput)
                EXPECT_GT(tv::test::Rms(second), 0.01);
            else
                EXPECT_LT(tv::test::Peak(second), 1e-4);
        }
    }
}

// The tool tells the plug-in it renders: a program change at the file's
// first tick acts before the note beside it, as the program chosen before
// playing would, and two renders are the same.
TEST_F(RenderTool, RendersProgramChangesAtTheirPlace)
{
    using namespace tv::test;
    const Bytes note = {0x00, 0x90, 45, 100, 0x83, 0x60, 0x80, 45, 0};
    WriteFile("changed.mid", Cat({Header(0, 1, 480), Track(Cat({{0x00, 0xC0, 8}, note, kEndOfTrack}))}));
    WriteFile("plain.mid", Cat({Header(0, 1, 480), Track(Cat({note, kEndOfTrack}))}));
    Wav changed[2], chosen;
    for (Wav& w : changed) {
        const Result r = Run("--midi {dir}/changed.mid --tail 0.5 -o {dir}/changed.wav", false);
        ASSERT_EQ(r.code, 0) << r.output;
        ASSERT_TRUE(ReadWav(mDir / "changed.wav", w));
    }
    const Result r = Run("--program 8 --midi {dir}/plain.mid --tail 0.5 -o {dir}/chosen.wav", false);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(ReadWav(mDir / "chosen.wav", chosen));
    EXPECT_GT(Rms(std::span<const float>(chosen.left)), 0.01);
    EXPECT_TRUE(changed[0].left == changed[1].left && changed[0].right == changed[1].right);
    EXPECT_TRUE(changed[0].left == chosen.left && changed[0].right == chosen.right);
}

TEST_F(RenderTool, RefusesBadInput)
{
    WriteFile("garbage.mid", {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'});
    const struct {
        const char* args;
        int code;
        const char* message;
    } cases[] = {
        {"--plugin /nonexistent/plugin.so -o {dir}/out.wav", 1, "cannot load"},
        {"--plugin {plugin} --midi {dir}/garbage.mid -o {dir}/out.wav", 1, "bad MIDI file"},
        {"--plugin {plugin} --midi {dir}/missing.mid -o {dir}/out.wav", 1, "cannot open MIDI file"},
        {"--plugin {plugin} --state {dir}/missing.state -o {dir}/out.wav", 1, "cannot read state file"},
        {"--plugin {plugin} --input {dir}/missing.wav -o {dir}/out.wav", 1, "cannot read input"},
        {"--plugin {plugin} -o {dir}/no/such/folder/out.wav", 1, "cannot write"},
        {"--plugin {plugin} --rate fast -o {dir}/out.wav", 2, "bad sample rate"},
        {"--plugin {plugin} --block 0 -o {dir}/out.wav", 2, "bad block size"},
        {"--plugin {plugin} --format mp3 -o {dir}/out.wav", 2, "bad format"},
        {"--plugin {plugin} --loud -o {dir}/out.wav", 2, "unknown argument"},
        {"--plugin {plugin}", 2, "no output file"},
        {"--plugin {plugin} -o", 2, "needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run(c.args, false);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(mDir / "out.wav"));
    }
}

} // namespace
