// The editor's 71 bitmaps are embedded in a linked program as the PNG
// resources "1".."71", each the committed picture at its table size.
#include "tests/resources/PngHeader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "resources/img/BitmapList.h"

namespace {

using resources::BitmapInfo;
using resources::kBitmaps;

// A file that cannot be opened yields an empty vector; the callers check for that.
std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BitmapTable, HoldsNumbersOneToSeventyOneWithWholeFrames)
{
    // This is an ASSERT, so the loop below never indexes past the 71 entries.
    ASSERT_EQ(resources::kBitmapCount, 71);
    std::set<std::string> files;
    for (int i = 0; i < resources::kBitmapCount; ++i) {
        const BitmapInfo& b = kBitmaps[i];
        SCOPED_TRACE(b.file);
        // Numbers must run 1, 2, 3 ... in table order, which lets the tests below find entry n at
        // kBitmaps[n - 1].
        EXPECT_EQ(b.number, i + 1);
        EXPECT_TRUE(files.insert(b.file).second) << "file listed twice";
        ASSERT_GT(b.frames, 0);
        // A strip's height is frames stacked vertically: knob.png, for example, is 65 frames of 32
        // pixels, 2080 in all.
        EXPECT_EQ(b.height % b.frames, 0) << "frames must stack evenly";
    }
}

TEST(BitmapTable, FrameSizesOfTheStrips)
{
    struct Case {
        int number;
        const char* file;
        int frameWidth, frameHeight, frames;
    };
    // Knob strips of 65 frames, the digit strip, two-frame buttons and switches.
    const Case cases[] = {
        {21, "knob.png", 32, 32, 65},        {22, "knob_small.png", 24, 24, 65},
        {6, "digits.png", 12, 16, 10},       {11, "button.png", 34, 18, 2},
        {16, "button_light.png", 26, 18, 2}, {19, "switch2orange.png", 10, 20, 2},
        {20, "switch2horiz.png", 20, 10, 2}, {1, "back.png", 1280, 650, 1},
        {24, "module_osc.png", 128, 300, 1}, {71, "module_keygate.png", 128, 300, 1},
    };
    for (const Case& c : cases) {
        const BitmapInfo& b = kBitmaps[c.number - 1];
        SCOPED_TRACE(c.file);
        EXPECT_STREQ(b.file, c.file);
        EXPECT_EQ(b.width, c.frameWidth);
        EXPECT_EQ(b.frames, c.frames);
        // The table stores the whole strip's height: digits.png is 16 * 10 = 160 pixels high.
        EXPECT_EQ(b.height, c.frameHeight * c.frames);
    }
}

TEST(EmbeddedBitmaps, EveryBitmapIsAWholePngOfItsTableSizeWithAlpha)
{
    for (const BitmapInfo& b : kBitmaps) {
        SCOPED_TRACE(b.file);
        // A resource is named by its number as a decimal string, under the type "PNG".
        const platform::Resource r = platform::FindResource(std::to_string(b.number).c_str(), "PNG");
        ASSERT_NE(r.data, nullptr);
        const tv::test::PngInfo png = tv::test::ReadPngInfo(r.data, r.size);
        EXPECT_TRUE(png.valid);
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(b.width));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(b.height));
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.colourType, 6);
    }
}

TEST(EmbeddedBitmaps, BytesAreTheCommittedFiles)
{
    for (const BitmapInfo& b : kBitmaps) {
        SCOPED_TRACE(b.file);
        const std::vector<unsigned char> file = ReadFile(std::string(TV_BITMAP_DIR) + "/" + b.file);
        ASSERT_FALSE(file.empty());
        const platform::Resource r = platform::FindResource(std::to_string(b.number).c_str(), "PNG");
        // The sizes are checked first because std::equal reads file.size() bytes from r.data.
        ASSERT_EQ(r.size, file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), r.data));
    }
}

TEST(EmbeddedBitmaps, FoundOnlyByNumberAndTypeBesideTheFactoryBank)
{
    const platform::Resource knob = platform::FindResource("21", "PNG");
    EXPECT_EQ(knob.size, ReadFile(std::string(TV_BITMAP_DIR) + "/knob.png").size());
    // Names are matched as exact strings: "0" and "72" lie outside the table, a file name is not a
    // resource name, and "021" fails despite naming 21 as a number.
    for (const char* name : {"0", "72", "knob.png", "021"})
        EXPECT_EQ(platform::FindResource(name, "PNG").data, nullptr) << name;
    // The lookup needs both name and type to match: "21" is not found under PROGDATA, while
    // PROGINIT under PROGDATA must still be found.
    EXPECT_EQ(platform::FindResource("21", "PROGDATA").data, nullptr);
    EXPECT_NE(platform::FindResource("PROGINIT", "PROGDATA").data, nullptr);
}

} // namespace
