/*
 * Exercises Settings against a real INI file under a throwaway home. The fixture points HOME and
 * XDG_DATA_HOME into a temporary folder, leaves XDG_CONFIG_HOME unset, and writes a user-dirs file
 * so the documents folder resolves to home/Documents. Each test builds a Settings, calls Init with
 * the default file, and checks the accessors. Read and ReadText inspect the file itself to see
 * exactly what was written. The cases cover a first start, a round trip to a second instance,
 * hand-written and oversized files, an unusable folder, and stripping the WAV folder from sample
 * paths.
 */
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "tests/platform/TestUtil.h"

namespace {

// Every test starts from a fresh temporary folder; dir and env are members, so they exist before
// SetUp runs and last for the whole test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = dir.path + "/home";
        data = dir.path + "/data"; // does not exist yet
        env.Set("HOME", home);
        env.Set("XDG_DATA_HOME", data);
        // With XDG_CONFIG_HOME unset, the XDG convention looks for user-dirs.dirs under
        // HOME/.config, which is why that folder is created next.
        env.Set("XDG_CONFIG_HOME", std::nullopt);
        ASSERT_TRUE(platform::CreateFolder(home + "/.config"));
        // The default WAV folder the tests expect, home/Documents, comes from this entry; the
        // Documents folder itself is never created.
        testutil::WriteText(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        // Where Init with the default file is expected to put the settings: a folder inside the
        // data home, which the first test shows being created.
        file = data + "/Wendmoor/tarnvale.ini";
    }
    std::string Read(const char* section, const char* key)
    {
        // Reads the file directly, not through Settings, so a key that was never written comes
        // back as the marker text.
        return platform::IniReadString(section, key, "<none>", file, 1024);
    }

    testutil::TempDir dir;
    testutil::EnvGuard env;
    std::string home, data, file;
};

TEST_F(SettingsTest, FirstStartCreatesFolderAndEmptyFile)
{
    Settings s;
    s.Init(Settings::DefaultFile());
    EXPECT_EQ(s.SettingsFolder(), data + "/Wendmoor");
    EXPECT_EQ(s.SettingsFile(), file);
    // A first start writes no values: the file exists but holds zero bytes, and every accessor
    // below reports its default.
    ASSERT_TRUE(platform::FileExists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_EQ(s.WavFolder(), home + "/Documents");
    EXPECT_EQ(s.StartupBank(), "");
    EXPECT_FALSE(s.MidiThru());
    EXPECT_FALSE(s.IgnoreProgramChange());
    EXPECT_EQ(s.UpdateServer(), "www.wendmoor.com");
}

TEST_F(SettingsTest, SettingsReachTheNextInstance)
{
    // A folder of 120 characters must come back whole from the file.
    const std::string wav = "/mnt/" + std::string(115, 'w');
    ASSERT_EQ(wav.size(), 120u);
    {
        Settings s;
        s.Init(Settings::DefaultFile());
        s.SetWavFolder(wav);
        s.SetIgnoreProgramChange(true);
        EXPECT_TRUE(s.WriteSettings());
        // SetStartupBank writes its own section at once and reports success on its own, apart from
        // WriteSettings.
        EXPECT_TRUE(s.SetStartupBank("/banks/My Bank.fxb"));
    }
    EXPECT_EQ(Read("Global", "Path to WAV Files"), wav);
    // MIDI Thru was never set, yet WriteSettings writes it with its default.
    EXPECT_EQ(Read("MIDI Global", "MIDI Thru"), "false");
    EXPECT_EQ(Read("MIDI Global", "Ignore Program Change"), "true");
    EXPECT_EQ(Read("Startup Bank", "File"), "/banks/My Bank.fxb");
    EXPECT_EQ(Read("Global", "Update Server"), "<none>"); // only ever read
    Settings t;
    t.Init(Settings::DefaultFile());
    EXPECT_EQ(t.WavFolder(), wav);
    EXPECT_FALSE(t.MidiThru());
    EXPECT_TRUE(t.IgnoreProgramChange());
    EXPECT_EQ(t.StartupBank(), "/banks/My Bank.fxb");
}

TEST_F(SettingsTest, ReadsHandWrittenValues)
{
    struct Case {
        const char* thru;
        bool expected;
    };
    // Only the word true is taken, in any letter case and with surrounding spaces; yes, 1, a
    // longer word and an empty value all read as false. The file below also spells section names
    // in other letter cases, which must still match.
    const Case cases[] = {{"TRUE", true}, {"True", true},   {" true ", true}, {"yes", false},
                          {"1", false},   {"truex", false}, {"", false}};
    ASSERT_TRUE(platform::CreateFolder(data + "/Wendmoor"));
    for (const auto& c : cases) {
        // The startup bank here is a slash and 300 letters, longer than the reader keeps.
        testutil::WriteText(file, std::string("[midi global]\nmidi thru=") + c.thru +
                                      "\n[GLOBAL]\nPath to WAV Files=\nUpdate Server=127.0.0.1\n"
                                      "[Startup Bank]\nFile=/" +
                                      std::string(300, 'b') + "\n");
        Settings s;
        s.Init(Settings::DefaultFile());
        EXPECT_EQ(s.MidiThru(), c.expected) << c.thru;
        EXPECT_EQ(s.WavFolder(), home + "/Documents"); // empty value keeps the default
        EXPECT_EQ(s.UpdateServer(), "127.0.0.1");
        EXPECT_EQ(s.StartupBank(), "/" + std::string(257, 'b')); // 258 characters at most
    }
}

TEST_F(SettingsTest, StartupBankSectionIsRewrittenAndEmptiedWhole)
{
    ASSERT_TRUE(platform::CreateFolder(data + "/Wendmoor"));
    // The Stray key shows that saving the startup bank replaces the whole section, not just one
    // key.
    testutil::WriteText(file, "[Startup Bank]\nFile=/old.fxb\nStray=1\n[Global]\nPath to WAV Files=/w\n");
    Settings s;
    s.Init(Settings::DefaultFile());
    EXPECT_EQ(s.StartupBank(), "/old.fxb");
    ASSERT_TRUE(s.SetStartupBank("/new.fxb"));
    // The section keeps its place at the top, and the Global section after it is kept byte for
    // byte.
    EXPECT_EQ(testutil::ReadText(file), "[Startup Bank]\nFile=/new.fxb\n[Global]\nPath to WAV Files=/w\n");
    ASSERT_TRUE(s.ClearStartupBank());
    EXPECT_EQ(s.StartupBank(), "");
    // Clearing leaves the section header with no keys, and a new instance then reads an empty
    // startup bank.
    EXPECT_EQ(testutil::ReadText(file), "[Startup Bank]\n[Global]\nPath to WAV Files=/w\n");
    Settings t;
    t.Init(Settings::DefaultFile());
    EXPECT_EQ(t.StartupBank(), "");
}

// No real settings file exceeds a few kB: a file of many keys is ignored as
// an unreadable one is (the defaults stay, and it is not written over), never
// a stall in the making of a plug-in object.
TEST_F(SettingsTest, AnOversizedFileIsIgnoredWithTheDefaults)
{
    ASSERT_TRUE(platform::CreateFolder(data + "/Wendmoor"));
    const std::string settings = "[MIDI Global]\nMIDI Thru=true\n[Global]\nPath to WAV Files=/w\n[Padding]\n";
    struct Case {
        const char* what;
        std::size_t keys;
        bool read;
    };
    const Case cases[] = {
        {"a few kB", 100, true},
        {"just under 64 KiB", 64 * 1024 / 13 - 10, true},
        {"just over 64 KiB", 64 * 1024 / 13 + 1, false},
        {"200,000 keys (4 MB)", 200000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = settings;
        char line[32];
        for (std::size_t k = 0; k < c.keys; ++k) {
            std::snprintf(line, sizeof line, "k%09zu=v\n", k); // 13 bytes
            text += line;
        }
        testutil::WriteText(file, text);
        Settings s;
        s.Init(Settings::DefaultFile());
        EXPECT_EQ(s.MidiThru(), c.read);
        EXPECT_EQ(s.WavFolder(), c.read ? "/w" : home + "/Documents");
        // An ignored file also refuses writing: WriteSettings reports false and the text stays as
        // written.
        EXPECT_EQ(s.WriteSettings(), c.read);
        if (!c.read) {
            EXPECT_EQ(testutil::ReadText(file), text) << "an ignored file was written over";
        }
    }
}

TEST_F(SettingsTest, UnusableSettingsFolderKeepsDefaults)
{
    testutil::WriteText(dir.path + "/notafolder", "");
    // The data home is now a plain file, so the settings folder cannot be made under it.
    env.Set("XDG_DATA_HOME", dir.path + "/notafolder");
    Settings s;
    s.Init(Settings::DefaultFile());
    EXPECT_EQ(s.WavFolder(), home + "/Documents");
    EXPECT_FALSE(s.MidiThru());
    EXPECT_FALSE(s.WriteSettings());
    // Saving fails, but the value is still held for the running instance.
    EXPECT_FALSE(s.SetStartupBank("/x.fxb"));
    EXPECT_EQ(s.StartupBank(), "/x.fxb"); // kept for this instance
}

TEST(MakeRelativeWavPath, StripsTheWavFolderAtASeparator)
{
    struct Case {
        const char* folder;
        const char* path;
        const char* expected;
    };
    // The folder is stripped only when the path starts with it, compared case-sensitively, and is
    // followed by a separator or ends there. Repeated separators after it are dropped, and a
    // trailing separator on the folder is allowed. Backslashes count as separators in the path. A
    // relative path or an empty folder leaves the path as it is.
    const Case cases[] = {
        {"/home/u/Samples", "/home/u/Samples/Drums/kick.wav", "Drums/kick.wav"},
        {"/home/u/Samples", "/home/u/samples/Drums/kick.wav", "/home/u/samples/Drums/kick.wav"},
        {"/home/u/Samples", "/other/a.wav", "/other/a.wav"},
        {"/home/u/Samples", "/home/u/SamplesX/a.wav", "/home/u/SamplesX/a.wav"},
        {"/home/u/Samples", "/home/u/Samples//Drums/a.wav", "Drums/a.wav"},
        {"/home/u/Samples/", "/home/u/Samples/a.wav", "a.wav"},
        {"/home/u/Samples", "\\home\\u\\Samples\\Drums\\kick.wav", "Drums\\kick.wav"},
        {"/home/u/Samples", "/home/u/Samples\\Drums\\kick.wav", "Drums\\kick.wav"},
        {"/home/u/Samples", "Drums/kick.wav", "Drums/kick.wav"},
        {"/home/u/Samples", "/home/u/Samples", ""},
        {"", "/home/u/Samples/a.wav", "/home/u/Samples/a.wav"},
    };
    for (const auto& c : cases) {
        // No Init: the WAV folder alone is all this method is given.
        Settings s;
        s.SetWavFolder(c.folder);
        std::string path = c.path;
        s.MakeRelativeWavPath(path);
        EXPECT_EQ(path, c.expected) << c.folder << " | " << c.path;
    }
}

} // namespace
