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
#include <string>

#include "tests/core/EngineFixture.h"
#include "tools/host/TestHost.h"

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
