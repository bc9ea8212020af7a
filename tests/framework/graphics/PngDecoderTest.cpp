/*
 * Tests the PNG decoder and the bitmap cache against images that WritePng encodes on the spot.
 * Each layout case gives the packed rows handed to libpng and the premultiplied ARGB pixels that
 * DecodePng must return. The failure cases check that bad input yields no picture and a non-empty
 * error message. The strip test decodes one tall picture and checks how IBitmap splits its height
 * among a frame count. The cache test uses the process-wide BitmapCache instance and removes what
 * it inserts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/graphics/BitmapCache.h"
#include "framework/graphics/PngDecoder.h"
#include "tests/framework/graphics/PngWriter.h"

namespace {

using tv::test::PngLayout;
using tv::test::WritePng;

// Premultiplied ARGB from straight channels, rounded to nearest.
std::uint32_t Argb(int a, int r, int g, int b)
{
    // Each colour channel is scaled by a/255 and rounded. For example, a=128 and r=200 give
    // 200*128/255 = 100.39, so 100.
    auto pm = [a](int c) { return static_cast<std::uint32_t>(std::lround(c * a / 255.0)); };
    // Alpha goes in the top byte, then red, green and blue. Each pm result fits in a byte because
    // c and a are at most 255.
    return (static_cast<std::uint32_t>(a) << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
}

struct DecodeCase {
    const char* name;
    PngLayout layout;
    std::vector<std::uint32_t> expected;
};

std::vector<DecodeCase> Cases()
{
    std::vector<DecodeCase> cases;
    {
        // Two straight RGBA pixels: the first is opaque, the second has alpha 128.
        PngLayout s{2, 1, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, {10, 20, 30, 255, 200, 100, 50, 128}};
        cases.push_back({"rgba8", s, {Argb(255, 10, 20, 30), Argb(128, 200, 100, 50)}});
    }
    {
        PngLayout s{2, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {1, 2, 3, 250, 251, 252}};
        // RGB without alpha decodes as fully opaque.
        cases.push_back({"rgb8", s, {Argb(255, 1, 2, 3), Argb(255, 250, 251, 252)}});
    }
    {
        // Four 2-bit indexes in one byte: 0, 1, 2, 3; alpha for 0 and 1 only.
        PngLayout s{4,        1,     PNG_COLOR_TYPE_PALETTE,
                    2,        false, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 99, 199}},
                    {0, 128}, {0x1B}};
        // 0x1B is binary 00 01 10 11, so the pixels take indexes 0 to 3 from the high bits down.
        // The tRNS list has only two entries, so indexes 2 and 3 stay opaque.
        cases.push_back({"palette2+tRNS",
                         s,
                         {Argb(0, 255, 0, 0), Argb(128, 0, 255, 0), Argb(255, 0, 0, 255), Argb(255, 9, 99, 199)}});
    }
    {
        // 0xB0 is 10110000. At depth 1 each bit is one pixel, most significant bit first, black
        // for 0 and white for 1.
        PngLayout s{8, 1, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {0xB0}};
        std::vector<std::uint32_t> e;
        for (int bit : {1, 0, 1, 1, 0, 0, 0, 0})
            e.push_back(Argb(255, bit * 255, bit * 255, bit * 255));
        cases.push_back({"gray1", s, e});
    }
    {
        PngLayout s{2, 1, PNG_COLOR_TYPE_GRAY, 4, false, {}, {}, {0x7F}};
        // 0x7F holds the 4-bit values 7 and 15. Value 7 is expected as 7*255/15 = 119 with integer
        // division, and 15 as 255.
        const int a = 7 * 255 / 15;
        cases.push_back({"gray4", s, {Argb(255, a, a, a), Argb(255, 255, 255, 255)}});
    }
    {
        PngLayout s{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, {100, 50}};
        // A gray of 100 with alpha 50 fills all three channels before premultiplying, giving about
        // 20 in each.
        cases.push_back({"gray+alpha8", s, {Argb(50, 100, 100, 100)}});
    }
    {
        PngLayout s{
            1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {}, {}, {0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF, 0xFF, 0x01}};
        // At depth 16 each channel takes two bytes, high byte first. The expected pixel keeps the
        // high byte of each: blue 0x00FF is expected as 0x00 and alpha 0xFF01 as 0xFF.
        cases.push_back({"rgba16", s, {Argb(0xFF, 0x12, 0xAB, 0x00)}});
    }
    {
        // Interlaced 3 x 3: the passes put the pixels back in place.
        PngLayout s{3, 3, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, {}};
        std::vector<std::uint32_t> e;
        for (int i = 0; i < 9; ++i) {
            // Pixel i gets red i*20, green i and blue 7, so all nine differ and a pixel misplaced
            // by the Adam7 passes would show.
            s.rows.insert(s.rows.end(), {static_cast<std::uint8_t>(i * 20), static_cast<std::uint8_t>(i), 7});
            e.push_back(Argb(255, i * 20, i, 7));
        }
        cases.push_back({"interlaced", s, e});
    }
    return cases;
}

TEST(PngDecoder, ExpandsEveryLayoutToPremultipliedArgb)
{
    for (const DecodeCase& c : Cases()) {
        // libpng encodes each case first, so a failure here lies in decoding or in the
        // expectation.
        const auto bytes = WritePng(c.layout);
        ASSERT_FALSE(bytes.empty()) << c.name;
        std::string error;
        auto px = gfx::DecodePng(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(px) << c.name << ": " << error;
        EXPECT_EQ(px->width, c.layout.width) << c.name;
        EXPECT_EQ(px->height, c.layout.height) << c.name;
        EXPECT_EQ(px->argb, c.expected) << c.name;
    }
}

TEST(PngDecoder, RefusesBadInputWithAnError)
{
    // A 4 x 4 RGB picture needs 48 bytes of rows: 4 rows of 12 bytes.
    PngLayout ok{4, 4, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, std::vector<std::uint8_t>(48, 77)};
    const auto good = WritePng(ok);
    std::vector<std::uint8_t> badSignature = good;
    // Overwrites a byte of the 8-byte PNG signature.
    badSignature[1] = 'Q';
    const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // One pixel wider than kMaxPngSide at 1 bit per pixel. The row needs (kMaxPngSide+8)/8 bytes,
    // which is kMaxPngSide+1 bits rounded up to whole bytes.
    PngLayout wide{gfx::kMaxPngSide + 1,
                   1,
                   PNG_COLOR_TYPE_GRAY,
                   1,
                   false,
                   {},
                   {},
                   std::vector<std::uint8_t>((gfx::kMaxPngSide + 8) / 8, 0)};
    const auto tooWide = WritePng(wide);
    // Writing must succeed, so the refusal below comes from the decoder's size limit and not from
    // a malformed file.
    ASSERT_FALSE(tooWide.empty());

    struct Bad {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Seven bytes is one short of the signature. The truncated file starts correctly but ends
    // partway through.
    for (const Bad& b : {Bad{"empty", {}}, Bad{"seven bytes", {good.begin(), good.begin() + 7}},
                         Bad{"signature", badSignature}, Bad{"truncated", truncated}, Bad{"too wide", tooWide}}) {
        std::string error;
        EXPECT_FALSE(gfx::DecodePng(b.bytes.data(), b.bytes.size(), &error)) << b.name;
        EXPECT_FALSE(error.empty()) << b.name;
    }
}

TEST(PngDecoder, StripsGiveTheirFrameSizes)
{
    struct Strip {
        int id;
        int w;
        int h;
        int frames;
        int frameHeight;
    };
    // The frame height is the picture height divided by the frame count: 2080/65 = 32, 160/10 = 16
    // and 40/2 = 20. The frame width stays the full width, so the frames are stacked vertically.
    for (Strip s : {Strip{21, 32, 2080, 65, 32}, Strip{6, 12, 160, 10, 16}, Strip{19, 10, 40, 2, 20}}) {
        PngLayout layout{s.w,
                         s.h,
                         PNG_COLOR_TYPE_RGBA,
                         8,
                         false,
                         {},
                         {},
                         std::vector<std::uint8_t>(static_cast<std::size_t>(s.w) * s.h * 4, 200)};
        const auto bytes = WritePng(layout);
        auto px = gfx::DecodePng(bytes.data(), bytes.size());
        ASSERT_TRUE(px);
        IBitmap bmp(px, s.id, s.frames);
        EXPECT_EQ(bmp.W, s.w);
        EXPECT_EQ(bmp.H, s.h);
        EXPECT_EQ(bmp.N, s.frames);
        EXPECT_EQ(bmp.FrameWidth(), s.w);
        EXPECT_EQ(bmp.FrameHeight(), s.frameHeight);
    }
}

TEST(BitmapCache, LoadsOnlyPngNamesAndKeepsInsertedPictures)
{
    // The cache is shared by the whole process, so the picture inserted here is removed before the
    // test ends.
    BitmapCache& cache = BitmapCache::Instance();
    // No resource with this number is embedded: nothing to load.
    EXPECT_TRUE(cache.Load(9001, "resources/img/missing.png").Empty());
    auto px = tv::test::WritePng({1, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {1, 2, 3}});
    cache.Insert(9002, gfx::DecodePng(px.data(), px.size()));
    // An inserted picture is found by its id, but Load still checks the name: an upper-case .PNG
    // suffix is accepted, while a .bmp suffix gives an empty bitmap even for a cached id.
    EXPECT_FALSE(cache.Load(9002, "resources/img/x.PNG", 1).Empty());
    EXPECT_TRUE(cache.Load(9002, "resources/img/x.bmp", 1).Empty());
    EXPECT_EQ(cache.Find(9002, 1).W, 1);
    cache.Remove(9002);
    EXPECT_TRUE(cache.Find(9002).Empty());
}

} // namespace
