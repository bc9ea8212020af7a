/*
 * Checks the platform folder helpers against a HOME inside a temporary folder: the local app-data
 * folder from XDG_DATA_HOME or HOME/.local/share, the documents folder from a user-dirs.dirs file
 * under the config folder, and folder creation, existence checks and path joining. The fixture
 * clears both XDG variables, so every test starts from the HOME fallbacks and sets only what it
 * checks.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/Folders.h"
#include "tests/platform/TestUtil.h"

namespace {

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = dir.path + "/home";
        env.Set("HOME", home);
        env.Set("XDG_DATA_HOME", std::nullopt);
        env.Set("XDG_CONFIG_HOME", std::nullopt);
    }
    testutil::TempDir dir;
    testutil::EnvGuard env;
    std::string home;
};

TEST_F(FoldersTest, LocalAppDataFollowsXdgDataHome)
{
    EXPECT_EQ(platform::LocalAppDataFolder(), home + "/.local/share");
    env.Set("XDG_DATA_HOME", "/data/share/");
    // A trailing slash on the variable's value is dropped.
    EXPECT_EQ(platform::LocalAppDataFolder(), "/data/share");
    env.Set("XDG_DATA_HOME", "relative/share"); // only absolute paths count
    EXPECT_EQ(platform::LocalAppDataFolder(), home + "/.local/share");
}

TEST_F(FoldersTest, DocumentsComeFromUserDirs)
{
    const std::string config = home + "/.config";
    ASSERT_TRUE(platform::CreateFolder(config));
    const std::string file = config + "/user-dirs.dirs";
    // Without a user-dirs.dirs file, the documents folder falls back to HOME itself.
    EXPECT_EQ(platform::DocumentsFolder(), home); // no file

    struct Case {
        std::string content, expected;
    };
    // The cases cover, in order: a commented line is ignored; $HOME is expanded; spaces around the
    // line and the '=' are allowed and a trailing slash is trimmed; escaped quotes are unescaped;
    // a bare $HOME/ gives HOME; a relative path falls back to HOME; when the key appears twice,
    // the later line wins.
    const Case cases[] = {
        {"# XDG_DOCUMENTS_DIR=\"/commented\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home + "/Dokumente"},
        {"  XDG_DOCUMENTS_DIR = \"/srv/docs/\"\n", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", home + "/My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", home + "/b"},
    };
    for (const auto& c : cases) {
        testutil::WriteText(file, c.content);
        EXPECT_EQ(platform::DocumentsFolder(), c.expected) << c.content;
    }

    const std::string other = dir.path + "/cfg";
    ASSERT_TRUE(platform::CreateFolder(other));
    testutil::WriteText(other + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
    // XDG_CONFIG_HOME replaces HOME/.config as the place the file is read from.
    env.Set("XDG_CONFIG_HOME", other);
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Elsewhere");
}

TEST_F(FoldersTest, CreateFolderMakesParentsAndFileHelpers)
{
    const std::string deep = dir.path + "/a/b/c";
    EXPECT_TRUE(platform::CreateFolder(deep));
    EXPECT_TRUE(platform::CreateFolder(deep)); // already there
    EXPECT_TRUE(platform::FolderExists(deep));
    EXPECT_FALSE(platform::FileExists(deep));
    const std::string file = platform::JoinPath(deep, "f.ini");
    EXPECT_EQ(file, deep + "/f.ini");
    testutil::WriteText(file, "");
    EXPECT_TRUE(platform::FileExists(file));
    // Creation fails when one part of the path is a regular file.
    EXPECT_FALSE(platform::CreateFolder(file + "/sub")); // below a file
    EXPECT_EQ(platform::JoinPath("/x/", "y"), "/x/y");
    // An empty base gives the name alone, with no leading slash.
    EXPECT_EQ(platform::JoinPath("", "y"), "y");
}

} // namespace
