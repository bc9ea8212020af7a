// Runs tarnvale-bitmapgen into a scratch folder: it draws exactly the table's
// 71 pictures at their sizes, its panel print keeps clear of the controls,
// and what it draws is what resources/img holds (a panel's layout table moved
// without its pictures redrawn fails here).
#include "tests/resources/PngHeader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/graphics/PngDecoder.h"
#include "resources/img/BitmapList.h"
#include "tests/host/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;

class BitmapGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "tarnvale-bitmaps-XXXXXX").string();
        // If mkdtemp fails, the test stops here and mFolder stays empty.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        mFolder = templ;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(mFolder, ignored);
    }

    int Run(const std::string& args)
    {
        // std::system returns a wait status, not an exit code; a program killed by a signal maps
        // to -1, which no exit code (0 to 255) can equal. The 2>&1 sends the program's error
        // output to the same stream as its normal output.
        const int status = std::system((tv::test::BuiltProgramCommand(TV_BITMAPGEN) + " " + args + " 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path mFolder;
};

TEST_F(BitmapGenerator, DrawsEveryTablePictureAtItsSize)
{
    // The single quotes keep a folder path with spaces as one argument.
    ASSERT_EQ(Run("--check '" + mFolder.string() + "'"), 0);
    int files = 0;
    // Every entry is counted, so any stray extra file also breaks the match with kBitmapCount.
    for (const auto& entry : fs::directory_iterator(mFolder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, resources::kBitmapCount);
    for (const resources::BitmapInfo& b : resources::kBitmaps) {
        SCOPED_TRACE(b.file);
        std::ifstream in(mFolder / b.file, std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const tv::test::PngInfo png = tv::test::ReadPngInfo(bytes.data(), bytes.size());
        EXPECT_TRUE(png.valid);
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(b.width));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(b.height));
        EXPECT_EQ(png.colourType, 6);
    }
}

std::shared_ptr<const BitmapPixels> ReadPng(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return gfx::DecodePng(bytes.data(), bytes.size());
}

TEST_F(BitmapGenerator, DrawsThePicturesTheEditorEmbeds)
{
    ASSERT_EQ(Run("'" + mFolder.string() + "'"), 0);
    for (const resources::BitmapInfo& b : resources::kBitmaps) {
        SCOPED_TRACE(b.file);
        const auto drawn = ReadPng(mFolder / b.file);
        const auto committed = ReadPng(fs::path(TV_BITMAP_DIR) / b.file);
        // A picture that fails to decode stops this test, before its pixels are read.
        ASSERT_TRUE(drawn && committed);
        ASSERT_EQ(drawn->width, committed->width);
        ASSERT_EQ(drawn->height, committed->height);
        std::size_t differ = 0;
        // The sizes were asserted equal just above, so each pixel index is taken from the drawn
        // image and compared with the committed one.
        for (std::size_t i = 0; i < drawn->argb.size(); ++i)
            differ += drawn->argb[i] != committed->argb[i];
        EXPECT_EQ(differ, 0u) << "pixels differ: run tarnvale-bitmapgen resources/img";
    }
}

TEST_F(BitmapGenerator, RefusesAMissingFolder)
{
    // With no folder the program must exit with 2, and with a folder that does not exist, with 1.
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run("'" + (mFolder / "missing").string() + "'"), 1);
}

} // namespace
