// Files the plug-in reads that are not what they claim: a FIFO, a device, a
// link to /dev/zero, an oversized settings file. Nothing blocks or reads
// without end, and the plug-in starts with its defaults.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "core/EngineFixture.h"
#include "core/Settings.h"
#include "dsp/WavBuilder.h"
#include "platform/OpenWatch.h"
#include "host/TestHost.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs f on a thread of its own; false when it has not returned within the
// time (the thread is then left behind: the test has failed anyway).
template <typename F>
bool FinishesWithin(std::chrono::seconds limit, F f)
{
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(limit) == std::future_status::ready)
        return true;
    new std::future<void>(std::move(done)); // never joined: the process ends with the test run
    return false;
}

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = home.Path() / ".local/share/Wendmoor";
        fs::create_directories(folder);
        ini = folder / "tarnvale.ini";
        fifo = home.Path() / "pipe";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    }
    // Loads the library as a host does and reads its first program's name.
    std::string LoadAndName()
    {
        const char* path = std::getenv("TARNVALE_PLUGIN");
        tv::test::TestHost host;
        if (!path || !host.Load(path))
            return "<not loaded>";
        host.Open();
        return host.ProgramNameIndexed(0);
    }
    tv::test::TempHome home;
    fs::path folder, ini, fifo;
};

TEST_F(HostileFiles, SettingsThatAreNotARegularFileAreIgnored)
{
    const std::string factoryFirst = [this] { return LoadAndName(); }();
    for (const char* what : {"fifo", "dev-zero", "huge"}) {
        SCOPED_TRACE(what);
        fs::remove(ini);
        if (std::string(what) == "fifo")
            ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
        else if (std::string(what) == "dev-zero")
            fs::create_symlink("/dev/zero", ini);
        else
            std::ofstream(ini) << "[Global]\n" << std::string(64 << 20, 'x') << "\n";
        std::string name;
        EXPECT_TRUE(FinishesWithin(20s, [&] { name = LoadAndName(); }));
        EXPECT_EQ(name, factoryFirst);
    }
}

TEST_F(HostileFiles, AStartupBankThatIsAFifoFallsBackToTheFactoryBank)
{
    const std::string factoryFirst = LoadAndName();
    std::ofstream(ini) << "[Startup Bank]\nFile=" << fifo.string() << "\n";
    std::string name;
    EXPECT_TRUE(FinishesWithin(20s, [&] { name = LoadAndName(); }));
    EXPECT_EQ(name, factoryFirst);
}

TEST_F(HostileFiles, ProgramBankAndTuningFilesThatAreNotRegularFilesAreRefused)
{
    auto plug = tv::test::NewPlugin();
    bool results[4] = {true, true, true, true};
    int tuning = 0;
    EXPECT_TRUE(FinishesWithin(20s, [&] {
        results[0] = plug->LoadProgramFile(fifo.c_str());
        results[1] = plug->LoadBankFile(fifo.c_str());
        results[2] = plug->LoadBankFile("/dev/zero");
        results[3] = plug->LoadProgramFile(home.Path().c_str());
        tuning = plug->LoadTuningFile(fifo.c_str(), false);
    }));
    for (bool r : results)
        EXPECT_FALSE(r);
    EXPECT_NE(tuning, 0);
}

std::string Content(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file the user made read-only (mode 444) is refused like an unwritable
// one, also through a link, and stays as it was; saving a writable file
// beside it still works.
TEST_F(HostileFiles, ReadOnlyFilesAreNotReplaced)
{
    auto plug = tv::test::NewPlugin();
    const fs::path program = home.Path() / "locked.fxp", bank = home.Path() / "locked.fxb";
    const fs::path settings = home.Path() / "locked.ini", link = home.Path() / "link.fxp";
    std::ofstream(program) << "old program";
    std::ofstream(bank) << "old bank";
    std::ofstream(settings) << "[Global]\nPath to WAV Files=/w\n";
    for (const fs::path& p : {program, bank, settings})
        ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    fs::create_symlink(program, link);

    EXPECT_FALSE(plug->SaveProgramFile(program.c_str()));
    EXPECT_FALSE(plug->SaveProgramFile(link.c_str()));
    EXPECT_FALSE(plug->SaveBankFile(bank.c_str()));
    Settings s;
    s.Init(settings.string());
    s.SetMidiThru(true);
    EXPECT_FALSE(s.WriteSettings());
    EXPECT_FALSE(s.SetStartupBank("/banks/b.fxb"));
    EXPECT_EQ(Content(program), "old program");
    EXPECT_EQ(Content(bank), "old bank");
    EXPECT_EQ(Content(settings), "[Global]\nPath to WAV Files=/w\n");
    EXPECT_TRUE(fs::is_symlink(link));

    ASSERT_EQ(::chmod(program.c_str(), 0644), 0);
    EXPECT_TRUE(plug->SaveProgramFile(program.c_str()));
    for (const auto& entry : fs::directory_iterator(home.Path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// A sample player whose file cannot be used, and one whose file plays, with a
// controller learned for "Voices": loading the program opens each file once,
// and moving the controller (a voice-count change on the audio thread, which
// re-applies every parameter) or the host's changes of "Voices" open neither
// again.
TEST_F(HostileFiles, MovingTheVoicesControllerOpensNoSampleFile)
{
    constexpr int kSamplePlayer = 52;
    const fs::path bad = home.Path() / "twelve-bit.wav", good = home.Path() / "good.wav";
    const auto write = [](const fs::path& p, const wavtest::Bytes& bytes) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write(bad, wavtest::SimpleWav(1, 1, 44100, 12, wavtest::Bytes(20000, 0)));
    write(good, wavtest::SimpleWav(1, 1, 44100, 16, wavtest::Bytes(20000, 0)));

    tv::test::Engine maker;
    maker->InitProgram();
    maker->SetModuleType(0, kSamplePlayer, false, true);
    maker->SetModuleType(1, kSamplePlayer, false, true);
    maker->Descriptor(0).fileData.path = bad.string();
    maker->Descriptor(1).fileData.path = good.string();
    maker->SetMidiLearnEntry(20, kParamVoices);
    StateChunk chunk;
    chunk.PutChunkHeader();
    maker->SerializeState(chunk);
    const std::vector<std::uint8_t> program(chunk.GetBytes(), chunk.GetBytes() + chunk.Size());

    const char* path = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(path, nullptr);
    tv::test::TestHost host;
    ASSERT_TRUE(host.Load(path)) << host.Error();
    host.Open();
    host.SetSampleRate(44100);
    host.SetBlockSize(512);
    host.Resume();
    testutil::OpenWatch badOpens(bad.string()), goodOpens(good.string());
    ASSERT_TRUE(badOpens.Watching() && goodOpens.Watching());
    ASSERT_EQ(host.SetChunk(program, true), 1);
    EXPECT_EQ(badOpens.Opens(), 1) << "each voice tried the failed file again";
    EXPECT_EQ(goodOpens.Opens(), 1);

    for (int value = 0; value < 128; value += 9) {
        host.SendMidi({{0, {0xB0, 20, static_cast<std::uint8_t>(value)}}});
        host.Process(512);
    }
    EXPECT_EQ(badOpens.Opens(), 0) << "a process call opened the failed file";
    EXPECT_EQ(goodOpens.Opens(), 0) << "a process call opened the loaded file";

    // The failed file changes: the host's own parameter changes, which may
    // come on its audio thread, still open nothing; loading the program again does.
    write(bad, wavtest::SimpleWav(1, 1, 44100, 12, wavtest::Bytes(20002, 0)));
    badOpens.Opens();
    for (float v : {0.9f, 0.1f, 0.5f})
        host.SetParameter(kParamVoices, v);
    EXPECT_EQ(badOpens.Opens(), 0) << "a host's parameter change opened the failed file";
    ASSERT_EQ(host.SetChunk(program, true), 1);
    EXPECT_EQ(badOpens.Opens(), 1);
}

TEST(SettingsFile, ALinkedSettingsFileStaysALinkAndIsWrittenThrough)
{
    tv::test::TempFolder dir;
    const fs::path target = dir.Path() / "real.ini";
    const fs::path link = dir.Path() / "tarnvale.ini";
    std::ofstream(target) << "[Global]\nPath to WAV Files=/w\n";
    fs::create_symlink(target, link);
    Settings s;
    s.Init(link.string());
    ASSERT_TRUE(s.SetStartupBank("/banks/b.fxb"));
    s.SetMidiThru(true);
    ASSERT_TRUE(s.WriteSettings());
    EXPECT_TRUE(fs::is_symlink(link));
    Settings t;
    t.Init(target.string());
    EXPECT_EQ(t.StartupBank(), "/banks/b.fxb");
    EXPECT_EQ(t.WavFolder(), "/w");
    EXPECT_TRUE(t.MidiThru());
}

} // namespace
