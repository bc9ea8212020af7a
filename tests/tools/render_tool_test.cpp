// Runs tarnvale-render as a program: renders through a third-party instrument
// (amsynth's VST build, when installed) and the built plug-in, loads the state
// files a host saves, and refuses bad input.
#include "tests/host/Analysis.h"
#include "tests/host/BuiltProgram.h"
#include "tests/tools/SmfBytes.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    Result Run(std::string args, bool loadsPlugin, const std::string& tool = TV_RENDER_TOOL)
    {
        Replace(args, "{dir}", mDir.string());
        Replace(args, "{plugin}", kThirdPartyPlugin);
        const std::string command = "HOME=" + Quote((mDir / "home").string()) +
                                    " XDG_DATA_HOME=" + Quote((mDir / "home/.local/share").string()) +
                                    (loadsPlugin ? " ASAN_OPTIONS=detect_leaks=0 " : " ") +
                                    tv::test::BuiltProgramCommand(Quote(tool)) + " " + args + " 2>&1";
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
        // Silent on purpose without an input: said, not failed.
        EXPECT_EQ(r.output.find("warning: the render is silent") == std::string::npos, withInput) << r.output;
        EXPECT_EQ(r.output.find("Left:  silent") == std::string::npos, withInput) << r.output;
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

// A program (fxp) or bank (fxb) file as the plug-in writes one: the header of
// `kind` (its fields big-endian), then the body; a chunk kind's body follows
// its size. The plug-in version is not read.
Bytes VstFile(const char* kind, std::int32_t id, std::uint32_t count, const std::string& name, const Bytes& body)
{
    const bool bank = kind[1] == 'B' || kind[2] == 'B';
    const bool chunk = kind[3] == 'h';
    const std::size_t header = (bank ? 156 : 56) + (chunk ? 4 : 0);
    Bytes out(header, 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    std::copy_n("CcnK", 4, out.begin());
    put(4, static_cast<std::uint32_t>(header + body.size()));
    std::copy_n(kind, 4, out.begin() + 8);
    put(12, bank && chunk ? 2 : 1);
    put(16, static_cast<std::uint32_t>(id));
    put(24, count);
    if (!bank)
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 27), out.begin() + 28);
    if (chunk)
        put(header - 4, static_cast<std::uint32_t>(body.size()));
    return tv::test::Cat({out, body});
}

// A parameter-form program: its header and one big-endian float a value.
Bytes ValuesProgram(std::int32_t id, const std::string& name, const std::vector<float>& values)
{
    Bytes body;
    for (const float v : values) {
        std::uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<std::uint8_t>(u >> (24 - 8 * i)));
    }
    return VstFile("FxCk", id, static_cast<std::uint32_t>(values.size()), name, body);
}

// --state takes each kind a host saves, told from its bytes, and refuses
// anything else by name with a reason. The files come from the built plug-in
// as a host saves them: factory program 9 as a program chunk and a program
// file (whose chunk has no name), a bank whose program 5 holds program 9 as a
// bank chunk and a bank file, and parameter-form files with program 0's values
// but the volume at 0. A render from a state is the render of the program it
// holds, sample for sample.
TEST_F(RenderTool, LoadsTheStateFilesAHostSaves)
{
    const char* plugin = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(plugin, nullptr);
    using namespace tv::test;
    Bytes programChunk, bankChunk;
    std::vector<float> quiet;
    std::string name;
    std::int32_t id = 0;
    {
        setenv("XDG_DATA_HOME", (mDir / "home/.local/share").c_str(), 1);
        TestHost host;
        ASSERT_TRUE(host.Load(plugin)) << host.Error();
        host.Open();
        id = host.GetEffect()->uniqueId;
        for (int i = 0; i < host.NumParams(); ++i)
            quiet.push_back(host.ParamName(i) == "Volume" ? 0.0f : host.GetParameter(i));
        host.SetProgram(9);
        name = host.ProgramName();
        programChunk = host.GetChunk(true);
        host.SetProgram(5);
        ASSERT_EQ(host.SetChunk(programChunk, true), 1);
        bankChunk = host.GetChunk(false);
        host.Close();
    }
    ASSERT_NE(std::find(quiet.begin(), quiet.end(), 0.0f), quiet.end());
    // A program chunk ends in the program's name; a program file's has none.
    ASSERT_GT(programChunk.size(), name.size() + 4);
    const Bytes fileChunk(programChunk.begin(), programChunk.end() - static_cast<std::ptrdiff_t>(name.size() + 4));
    const Bytes programFile = VstFile("FPCh", id, static_cast<std::uint32_t>(quiet.size()), name, fileChunk);
    Bytes foreign = programFile;
    std::copy_n("abcd", 4, foreign.begin() + 16);
    WriteFile("p9.fxp", programFile);
    WriteFile("p9.chunk", programChunk);
    WriteFile("bank.fxb", VstFile("FBCh", id, 64, "", bankChunk));
    WriteFile("bank.chunk", bankChunk);
    WriteFile("quiet.fxp", ValuesProgram(id, "Quiet", quiet));
    WriteFile("quiet.fxb",
              VstFile("FxBk", id, 2, "", Cat({ValuesProgram(id, "Loud", {}), ValuesProgram(id, "Quiet", quiet)})));
    WriteFile("scale.scl", {'!', ' ', 'a', '.', 's', 'c', 'l', '\n', '1', '\n'});
    WriteFile("cut.fxp", Bytes(programFile.begin(), programFile.end() - 100));
    WriteFile("foreign.fxp", foreign);
    // Whole as files, but holding no state the plug-in reads.
    WriteFile("no-state.fxp", VstFile("FPCh", id, 300, "None", Bytes(fileChunk.begin(), fileChunk.begin() + 12)));
    WriteFile("cut.chunk", Bytes(programChunk.begin(), programChunk.begin() + 200));

    const Bytes note = {0x00, 0x90, 57, 100, 0x83, 0x60, 0x80, 57, 0};
    WriteFile("note.mid", Cat({Header(0, 1, 480), Track(Cat({note, kEndOfTrack}))}));
    auto render = [&](const std::string& args, Wav& wav) {
        const Result r = Run(args + " --midi {dir}/note.mid --tail 0.2 -o {dir}/out.wav", false);
        if (r.code == 0) {
            EXPECT_TRUE(ReadWav(mDir / "out.wav", wav));
        } else {
            EXPECT_FALSE(fs::exists(mDir / "out.wav"));
        }
        std::error_code ec;
        fs::remove(mDir / "out.wav", ec);
        return r;
    };
    Wav program9, program0;
    ASSERT_EQ(render("--program 9", program9).code, 0);
    ASSERT_EQ(render("--program 0", program0).code, 0);
    ASSERT_GT(Rms(std::span<const float>(program9.left)), 0.01);
    ASSERT_FALSE(program9.left == program0.left);

    enum Sound { kNone, kProgram9, kProgram0, kSilent };
    const struct {
        const char* args;
        int code;
        const char* says;
        Sound sound;
    } cases[] = {
        {"--state {dir}/p9.fxp", 0, "(a program file): program 0 \"", kProgram9},
        {"--state {dir}/bank.fxb --program 5", 0, "(a bank file): program 5 \"", kProgram9},
        {"--state {dir}/bank.fxb", 0, "(a bank file): program 0 \"", kProgram0},
        {"--state {dir}/p9.chunk", 0, "(a program chunk): program 0 \"", kProgram9},
        {"--state {dir}/bank.chunk --program 5", 0, "(a bank chunk): program 5 \"", kProgram9},
        {"--state {dir}/quiet.fxp", 0, "(a program file): program 0 \"Quiet\"", kSilent},
        {"--state {dir}/quiet.fxb --program 1", 0, "(a bank file): program 1 \"Quiet\"", kSilent},
        {"--state {dir}/quiet.fxb --program 2", 1, "holds 2 programs, not program 2", kNone},
        {"--state {dir}/p9.fxp --program 3", 1, "--program chooses a program of a bank", kNone},
        {"--state {dir}/scale.scl", 1, "scale.scl is neither a program (.fxp) or bank (.fxb) file", kNone},
        {"--state {dir}/cut.fxp", 1, "cut.fxp is cut short", kNone},
        {"--state {dir}/foreign.fxp", 1, "foreign.fxp is a program file for the plug-in 'abcd'", kNone},
        {"--state {dir}/no-state.fxp", 1, "no-state.fxp (a program file): the plug-in refused its chunk", kNone},
        {"--state {dir}/cut.chunk", 1, "cut.chunk (a program chunk): the plug-in refused its chunk", kNone},
        {"--state {dir}/missing.fxp", 1, "cannot read state file", kNone},
        {"--state {dir}", 1, "cannot read state file", kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Wav wav;
        const Result r = render(c.args, wav);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        if (c.sound == kProgram9 || c.sound == kProgram0) {
            const Wav& expected = c.sound == kProgram9 ? program9 : program0;
            EXPECT_TRUE(wav.left == expected.left && wav.right == expected.right);
        }
        EXPECT_EQ(r.output.find("render is silent") != std::string::npos, c.sound == kSilent) << r.output;
        if (c.sound == kSilent) {
            EXPECT_LT(Peak(std::span<const float>(wav.left)), 1e-7);
        }
    }
}

// Without --plugin the tool plays the plug-in at the place its build puts it
// beside the tool, wherever the tool is run from, not a path fixed when it was
// built: a copy of the tool finds the plug-in beside the copy, or none.
TEST_F(RenderTool, PlaysThePluginBesideItself)
{
    const char* plugin = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(plugin, nullptr);
    const fs::path tool = mDir / "moved/tools/tarnvale-render";
    const fs::path beside = (tool.parent_path() / fs::relative(plugin, fs::path(TV_RENDER_TOOL).parent_path()));
    fs::create_directories(tool.parent_path());
    fs::copy_file(TV_RENDER_TOOL, tool);

    Result r = Run("--help", false, tool.string());
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("(default: " + beside.lexically_normal().string() + ")"), std::string::npos) << r.output;
    r = Run("--tail 0 -o {dir}/out.wav", false, tool.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("cannot load"), std::string::npos) << r.output;

    fs::create_directories(beside.parent_path());
    fs::create_symlink(plugin, beside);
    r = Run("--tail 0 -o {dir}/out.wav", false, tool.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(mDir / "out.wav"));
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
