/*
 * Exercises the INI helpers on a file in a temporary folder. Reads match section and key names
 * without regard to case and cut the result like a fixed C buffer. Writes create or update entries
 * in place, sections can be cleared, and names or values a line cannot hold are refused. Each test
 * writes the raw text with WriteText and reads it back with ReadText, so the exact bytes on disk,
 * line ends and file mode included, are checked as well as the returned values.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/IniFile.h"
#include "tests/platform/TestUtil.h"

using platform::IniClearSection;
using platform::IniReadString;
using platform::IniWriteString;
using testutil::ReadText;
using testutil::WriteText;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    testutil::TempDir dir;
    std::string file = dir.path + "/test.ini";

    // Counts the folder's entries, to show that a write leaves no temporary file behind and a
    // failed write creates nothing.
    std::size_t EntriesInDir() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path))
            ++n;
        return n;
    }
};

TEST_F(IniFileTest, FindsSectionsAndKeysWithoutRegardToCase)
{
    WriteText(file, "; comment\r\n"
                    "[ Global ]\r\n"
                    "  Path To WAV Files =  /home/u/Samples  \r\n"
                    "no equals sign here\r\n"
                    "[MIDI Global]\r\n"
                    "MIDI Thru=true\r\n"
                    "[global]\r\n"
                    "Path to WAV Files=from the second copy\r\n");
    // Spaces around section names, keys and values are trimmed, and the first [Global] wins over
    // the later [global] copy.
    EXPECT_EQ(IniReadString("GLOBAL", "path to wav files", "", file, 259), "/home/u/Samples");
    EXPECT_EQ(IniReadString("midi global", "midi thru", "x", file, 64), "true");
    // A key from another section is not found in this one, so the default comes back.
    EXPECT_EQ(IniReadString("Global", "MIDI Thru", "dflt", file, 64), "dflt");
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesDefault)
{
    EXPECT_EQ(IniReadString("A", "k", "dflt", file, 64), "dflt");
    EXPECT_FALSE(std::filesystem::exists(file));
    WriteText(file, "[A]\nk=\nj=1\n");
    EXPECT_EQ(IniReadString("B", "k", "dflt", file, 64), "dflt");
    EXPECT_EQ(IniReadString("A", "x", "dflt", file, 64), "dflt");
    // A key with an empty value returns the empty string, not the default.
    EXPECT_EQ(IniReadString("A", "k", "dflt", file, 64), ""); // present but empty
}

TEST_F(IniFileTest, ResultIsCutLikeACBuffer)
{
    WriteText(file, "[A]\nk=" + std::string(300, 'v') + "\nnul=ab" + std::string(1, '\0') + "cd\n");
    // A size of 259 holds 258 characters plus the terminator. The default is cut the same way, so
    // size 4 gives "def", size 0 gives an empty string, and an embedded NUL ends the value.
    EXPECT_EQ(IniReadString("A", "k", "", file, 259), std::string(258, 'v'));
    EXPECT_EQ(IniReadString("A", "missing", "default", file, 4), "def");
    EXPECT_EQ(IniReadString("A", "k", "", file, 0), "");
    EXPECT_EQ(IniReadString("A", "nul", "", file, 64), "ab");
}

TEST_F(IniFileTest, WritingCreatesFileSectionsAndKeysInPlace)
{
    ASSERT_TRUE(IniWriteString("Global", "Path to WAV Files", "/a", file));
    EXPECT_EQ(ReadText(file), "[Global]\nPath to WAV Files=/a\n");
    ASSERT_TRUE(IniWriteString("MIDI Global", "MIDI Thru", "true", file));
    ASSERT_TRUE(IniWriteString("global", "Other", "x", file));              // goes into [Global]
    // The existing entry keeps its place but takes the new spelling of the key, as the expected
    // text below shows.
    ASSERT_TRUE(IniWriteString("GLOBAL", "path to wav files", "/b", file)); // replaces, no copy
    EXPECT_EQ(ReadText(file), "[Global]\npath to wav files=/b\nOther=x\n[MIDI Global]\nMIDI Thru=true\n");
    EXPECT_EQ(EntriesInDir(), 1u); // no temporary file left behind
}

TEST_F(IniFileTest, RewriteKeepsForeignLinesLineEndsAndMode)
{
    WriteText(file, "; keep me\r\n[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(IniWriteString("A", "n", "3", file));
    // The new key goes after the section's last key and before the blank line, using the file's
    // CRLF line ends, and the 0640 mode survives the rewrite.
    EXPECT_EQ(ReadText(file), "; keep me\r\n[A]\r\nk=1\r\nn=3\r\n\r\n[B]\r\nj=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, ClearingASectionKeepsOnlyItsHeader)
{
    WriteText(file, "[Startup Bank]\nFile=/x.fxb\nOther=1\n\n[Global]\nk=v\n");
    ASSERT_TRUE(IniClearSection("startup bank", file));
    // The cleared section's blank line goes too, and clearing an absent section appends an empty
    // header.
    EXPECT_EQ(ReadText(file), "[Startup Bank]\n[Global]\nk=v\n");
    EXPECT_EQ(IniReadString("Startup Bank", "File", "none", file, 259), "none");
    ASSERT_TRUE(IniClearSection("New", file));
    EXPECT_EQ(ReadText(file), "[Startup Bank]\n[Global]\nk=v\n[New]\n");
}

TEST_F(IniFileTest, BrokenFileReadsAndStaysWritable)
{
    std::string junk;
    for (int i = 0; i < 512; ++i)
        junk += static_cast<char>(i * 7);
    // Adds an unclosed header, a line without '=', a 16 KiB line and a value without a key, and
    // the last line has no newline.
    junk += "\n[Glo\nline without equals\n" + std::string(1 << 14, 'x') + "\n=value without key\n[A]\nk=v";
    WriteText(file, junk);
    EXPECT_EQ(IniReadString("A", "k", "", file, 64), "v");
    EXPECT_EQ(IniReadString("Glo", "x", "d", file, 64), "d");
    EXPECT_EQ(IniReadString("Global", "Path to WAV Files", "d", file, 259), "d");
    ASSERT_TRUE(IniWriteString("A", "n", "w", file));
    EXPECT_EQ(IniReadString("A", "k", "", file, 64), "v");
    EXPECT_EQ(IniReadString("A", "n", "", file, 64), "w");
    // The first 512 junk bytes come through the rewrite unchanged.
    EXPECT_EQ(ReadText(file).substr(0, 512), junk.substr(0, 512));
}

TEST_F(IniFileTest, RefusesWhatALineCannotHoldAndReportsFailedWrites)
{
    // Each of these is refused without creating the file: a newline in a value, '=' in a key, a
    // blank key, a key starting with '[', ']' in a section name and an empty section name.
    EXPECT_FALSE(IniWriteString("A", "k", "two\nlines", file));
    EXPECT_FALSE(IniWriteString("A", "k=j", "v", file));
    EXPECT_FALSE(IniWriteString("A", " ", "v", file));
    EXPECT_FALSE(IniWriteString("A", "[k", "v", file));
    EXPECT_FALSE(IniWriteString("A]", "k", "v", file));
    EXPECT_FALSE(IniClearSection("", file));
    EXPECT_FALSE(std::filesystem::exists(file));

    EXPECT_FALSE(IniWriteString("A", "k", "v", dir.path + "/missing/test.ini"));
    // Both failures return false and leave the temporary folder empty.
    EXPECT_FALSE(IniWriteString("A", "k", "v", dir.path)); // a folder cannot be read as a file
    EXPECT_EQ(EntriesInDir(), 0u);
}

} // namespace
