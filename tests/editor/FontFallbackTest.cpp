// The editor's text with the embedded face (Liberation Sans as "Arial"):
// Latin, Greek and Cyrillic text draws exactly as cairo draws it in that face
// alone; letters the face lacks (CJK) come from an installed font that has
// them (fonts-wqy-microhei in scripts/packages.txt); a letter no installed
// font has stays one box.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/DrawingLock.h"
#include "framework/graphics/Fonts.h"
#include "framework/graphics/IDrawContext.h"

namespace {

constexpr int kW = 240;
constexpr int kH = 24;

using Pixels = std::vector<std::uint32_t>;

Pixels Render(const std::function<void(cairo_t*)>& draw)
{
    gfx::DrawingLock drawing;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
    const int stride = cairo_image_surface_get_stride(s) / 4;
    Pixels out;
    for (int y = 0; y < kH; ++y)
        out.insert(out.end(), data + y * stride, data + y * stride + kW);
    cairo_surface_destroy(s);
    return out;
}

// A text as the editor draws it: from the top of its rectangle, or
// condensed into a narrow one.
Pixels Drawn(const IText& style, const std::string& text, const IRECT& r = IRECT(2, 2, kW - 2, kH))
{
    return Render([&](cairo_t* cr) {
        IDrawContext g(cr);
        g.DrawText(style, text, r);
    });
}

// The same text as cairo draws it in the style's font alone.
Pixels DrawnByCairo(const IText& style, const std::string& text, double scale = 1.0, const IRECT& clip = IRECT())
{
    return Render([&](cairo_t* cr) {
        cairo_scaled_font_t* font = gfx::ScaledFont(style);
        cairo_font_extents_t fe;
        cairo_scaled_font_extents(font, &fe);
        if (!clip.Empty()) {
            cairo_rectangle(cr, clip.L, clip.T - 256, clip.W(), clip.H() + 512);
            cairo_clip(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_translate(cr, 2, 2 + std::round(fe.ascent));
        cairo_scale(cr, scale, 1.0);
        cairo_set_scaled_font(cr, font);
        cairo_move_to(cr, 0, 0);
        cairo_show_text(cr, text.c_str());
    });
}

const IText kStyle(15, IColor(255, 0, 0, 0), "Arial", IText::kStyleNormal, IText::kAlignNear);

TEST(FontFallback, TextTheFaceCoversDrawsAsThatFaceAlone)
{
    ASSERT_EQ(gfx::MatchedFamily(kStyle), "Liberation Sans");
    std::string ascii;
    for (char c = ' '; c <= '~'; ++c)
        ascii.push_back(c);
    const std::string texts[] = {
        "KY Warm Saw Keys 07",
        ascii.substr(0, 40),
        ascii.substr(40),
        "Gr\xC3\xB6\xC3\x9F"
        "e Fl\xC3\xA4"
        "che Caf\xC3\xA9 \xC3\x85ngstr\xC3\xB6m",
        "\xCE\x89\xCF\x87\xCE\xBF\xCF\x82 \xCE\xBB\xCF\x8D\xCF\x81\xCE\xB1\xCF\x82 "
        "\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9",
        "\xE2\x82\xAC 12,50 \xC2\xB1 \xC2\xBD" // the euro sign, a plus-minus, a half
    };
    for (int size : {10, 12, 15})
        for (IText::Style weight : {IText::kStyleNormal, IText::kStyleBold})
            for (const std::string& t : texts) {
                SCOPED_TRACE(t + " at " + std::to_string(size) + (weight == IText::kStyleBold ? " bold" : ""));
                IText style = kStyle;
                style.size = size;
                style.style = weight;
                EXPECT_EQ(Drawn(style, t), DrawnByCairo(style, t));
            }
    // Condensed into a rectangle narrower than the text.
    IText fit = kStyle;
    fit.fit = true;
    const std::string wide = "Filter (Ladder) 12 Resonance";
    const IRECT narrow(2, 2, 150, kH);
    const double scale = std::max(narrow.W() / gfx::TextWidth(fit, wide), IText::kMinCondense);
    EXPECT_EQ(Drawn(fit, wide, narrow), DrawnByCairo(fit, wide, scale, narrow));
}

TEST(FontFallback, LettersTheFaceLacksComeFromAnInstalledFontAndOthersStayOneBoxEach)
{
    const std::string yin = "\xE9\x9F\xB3", se = "\xE8\x89\xB2"; // two CJK letters
    const std::string none = "\xCD\xB8";                         // U+0378, unassigned: no font maps it
    cairo_scaled_font_t* face = gfx::ScaledFont(kStyle);

    // Each CJK letter: a glyph of another font, drawn, and unlike the other.
    for (const std::string& letter : {yin, se}) {
        const gfx::GlyphLine line = gfx::ShapeLine(kStyle, letter);
        ASSERT_EQ(line.runs.size(), 1u);
        EXPECT_NE(line.runs[0].font, face);
        ASSERT_EQ(line.runs[0].glyphs.size(), 1u);
        EXPECT_NE(line.runs[0].glyphs[0].index, 0u);
        EXPECT_GT(line.advance, 0.0);
    }
    EXPECT_NE(Drawn(kStyle, yin + se), Drawn(kStyle, se + yin));
    EXPECT_NE(Drawn(kStyle, yin), Drawn(kStyle, none));

    // Around them, the face's own glyphs, placed as that face places them.
    const std::string pad = "Pad ", tail = " \xC3\xA4";
    const gfx::GlyphLine mixed = gfx::ShapeLine(kStyle, pad + yin + se + tail, 10.0, 20.0);
    ASSERT_EQ(mixed.runs.size(), 3u);
    const gfx::GlyphLine alone = gfx::ShapeLine(kStyle, pad, 10.0, 20.0);
    EXPECT_EQ(mixed.runs[0].font, face);
    ASSERT_EQ(mixed.runs[0].glyphs.size(), alone.runs[0].glyphs.size());
    for (std::size_t i = 0; i < alone.runs[0].glyphs.size(); ++i) {
        EXPECT_EQ(mixed.runs[0].glyphs[i].index, alone.runs[0].glyphs[i].index);
        EXPECT_EQ(mixed.runs[0].glyphs[i].x, alone.runs[0].glyphs[i].x);
    }
    EXPECT_EQ(mixed.runs[1].glyphs.size(), 2u);
    EXPECT_EQ(mixed.runs[2].font, face);
    EXPECT_DOUBLE_EQ(mixed.runs[1].glyphs[0].x, 10.0 + alone.advance);
    EXPECT_NEAR(mixed.advance,
                gfx::TextWidth(kStyle, pad) + gfx::TextWidth(kStyle, yin + se) + gfx::TextWidth(kStyle, tail), 1e-9);

    // A letter no installed font has: the face's box, one for each.
    const gfx::GlyphLine boxes = gfx::ShapeLine(kStyle, none + none);
    ASSERT_EQ(boxes.runs.size(), 1u);
    EXPECT_EQ(boxes.runs[0].font, face);
    ASSERT_EQ(boxes.runs[0].glyphs.size(), 2u);
    EXPECT_EQ(boxes.runs[0].glyphs[0].index, 0u);
    EXPECT_NEAR(boxes.advance, 2 * gfx::TextWidth(kStyle, none), 1e-9);
    EXPECT_EQ(Drawn(kStyle, none), DrawnByCairo(kStyle, none));
}

} // namespace
