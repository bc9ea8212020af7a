/*
 * Draws shapes, bitmaps and text on the wrapped cairo context. Each call sets its own colour and
 * path. Calls that change clipping, antialiasing or line caps wrap that change in
 * cairo_save/cairo_restore, so the next call starts from the caller's state. Bitmaps are painted
 * through a per-call image surface over the shared pixels. Text is split into lines, shaped
 * through the font helpers and placed by alignment, optionally shrunk to centre vertically or
 * condensed to fit.
 */
#include "framework/graphics/IDrawContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/Fonts.h"

namespace {

// How far a side that is not clipped is pushed out, since the clip rectangle still needs four
// edges.
constexpr double kTextOverhang = 256.0;

} // namespace

void IDrawContext::SetColor(const IColor& c)
{
    cairo_set_source_rgba(mCr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
}

void IDrawContext::FillRect(const IColor& color, const IRECT& r)
{
    if (r.Empty())
        return;
    SetColor(color);
    cairo_rectangle(mCr, r.L, r.T, r.W(), r.H());
    cairo_fill(mCr);
}

void IDrawContext::FillRoundRect(const IColor& color, const IRECT& r, double radius)
{
    if (r.Empty())
        return;
    // The radius is capped at half the shorter side: a 20 x 10 rectangle with radius 8 gets 5, so
    // its short ends are full semicircles.
    radius = std::min({radius, r.W() / 2.0, r.H() / 2.0});
    const double l = r.L, t = r.T, rr = r.R, b = r.B;
    cairo_new_sub_path(mCr);
    cairo_arc(mCr, rr - radius, t + radius, radius, -M_PI / 2, 0);
    cairo_arc(mCr, rr - radius, b - radius, radius, 0, M_PI / 2);
    cairo_arc(mCr, l + radius, b - radius, radius, M_PI / 2, M_PI);
    cairo_arc(mCr, l + radius, t + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(mCr);
    SetColor(color);
    cairo_fill(mCr);
}

void IDrawContext::DrawRect(const IColor& color, const IRECT& r)
{
    if (r.Empty())
        return;
    SetColor(color);
    cairo_set_line_width(mCr, 1.0);
    // The half-pixel inset puts the stroke on pixel centres: L = 0 and W = 10 cover columns 0 to
    // 9.
    cairo_rectangle(mCr, r.L + 0.5, r.T + 0.5, r.W() - 1.0, r.H() - 1.0);
    cairo_stroke(mCr);
}

void IDrawContext::DrawLine(const IColor& color, double x1, double y1, double x2, double y2, bool antiAlias)
{
    cairo_save(mCr);
    cairo_set_antialias(mCr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    SetColor(color);
    cairo_set_line_width(mCr, 1.0);
    // Through pixel centres, as a one-pixel line on integer coordinates.
    cairo_move_to(mCr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(mCr, x2 + 0.5, y2 + 0.5);
    cairo_set_line_cap(mCr, CAIRO_LINE_CAP_SQUARE);
    cairo_stroke(mCr);
    cairo_restore(mCr);
}

void IDrawContext::PutPixel(const IColor& color, int x, int y)
{
    FillRect(color, IRECT(x, y, x + 1, y + 1));
}

void IDrawContext::DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int frame, double weight)
{
    if (bitmap.Empty() || dest.Empty())
        return;
    const int fw = bitmap.FrameWidth();
    const int fh = bitmap.FrameHeight();
    frame = std::clamp(frame, 1, bitmap.N);
    // For example, vertically stacked frames 32 high put frame 3 at sy = 64.
    const int sx = bitmap.framesAreHorizontal ? (frame - 1) * fw : 0;
    const int sy = bitmap.framesAreHorizontal ? 0 : (frame - 1) * fh;
    const BitmapPixels& px = *bitmap.pixels;
    // A wrapper for this call only: cairo never writes to a source surface,
    // and a surface of its own keeps editors on several threads apart.
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(px.argb.data())), CAIRO_FORMAT_ARGB32, px.width,
        px.height, px.width * 4);
    cairo_save(mCr);
    // The clip is the smaller of the frame and dest, so neighbouring frames never show even when
    // dest is larger.
    cairo_rectangle(mCr, dest.L, dest.T, std::min(fw, dest.W()), std::min(fh, dest.H()));
    cairo_clip(mCr);
    cairo_set_source_surface(mCr, src, dest.L - sx, dest.T - sy);
    cairo_pattern_set_filter(cairo_get_source(mCr), CAIRO_FILTER_NEAREST);
    if (weight >= 1.0)
        cairo_paint(mCr);
    else
        cairo_paint_with_alpha(mCr, std::max(weight, 0.0));
    cairo_restore(mCr);
    // The surface is destroyed after cairo_restore, which drops the context's use of it as the
    // source.
    cairo_surface_destroy(src);
}

void IDrawContext::DrawText(const IText& style, const std::string& text, const IRECT& r)
{
    if (text.empty())
        return;
    const std::string utf8 = gfx::ToUtf8(text);
    std::vector<std::string> lines;
    // The loop runs while start <= size, so "a\n" yields two lines; the empty second one still
    // advances the baseline.
    for (std::size_t start = 0; start <= utf8.size();) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        lines.push_back(utf8.substr(start, end - start));
        start = end + 1;
    }
    IText sized = style;
    cairo_scaled_font_t* font = gfx::ScaledFont(sized);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(font, &fe);
    double baseline = r.T + std::round(fe.ascent);
    const bool middle = style.valign == IText::kVAlignMiddle;
    if (middle) {
        // The block from the first line's highest ink (no lower than a
        // capital's top) to the last line's lowest (no higher than its
        // baseline), at the largest size that fits.
        const int smallest = std::max(1, static_cast<int>(std::ceil(style.size * IText::kMinCondense)));
        for (;;) {
            const int lineHeight = static_cast<int>(std::round(fe.height));
            // The "H" prefix keeps the top at least at capital height and the bottom at least at
            // the baseline, so a line such as "..." does not shift the block.
            const int top = gfx::LineInk(sized, "H" + lines.front()).top;
            const int bottom =
                gfx::LineInk(sized, "H" + lines.back()).bottom + lineHeight * static_cast<int>(lines.size() - 1);
            if (bottom - top <= r.H() || sized.size <= smallest) {
                // The ink block is centred. With r.T 10, height 20 and ink from -12 to 3 (15
                // high), the baseline is 10 + 12 + floor(5 / 2) = 24.
                baseline = r.T - top + static_cast<int>(std::floor((r.H() - (bottom - top)) / 2.0));
                break;
            }
            --sized.size;
            font = gfx::ScaledFont(sized);
            cairo_scaled_font_extents(font, &fe);
        }
    }
    std::vector<double> advances;
    double widest = 0.0;
    for (const std::string& line : lines) {
        advances.push_back(gfx::ShapeLine(sized, line).advance);
        widest = std::max(widest, advances.back());
    }
    cairo_save(mCr);
    double scale = 1.0;
    if (style.fit || middle) {
        // A fitted text stays between the rectangle's sides, a centred one
        // between its top and bottom; other glyphs may pass them (text
        // rectangles drawn from the top are often lower than the font).
        const double top = middle ? r.T : r.T - kTextOverhang;
        const double bottom = middle ? r.B : r.B + kTextOverhang;
        const double left = style.fit ? r.L : r.L - kTextOverhang;
        const double right = style.fit ? r.R : r.R + kTextOverhang;
        cairo_rectangle(mCr, left, top, right - left, bottom - top);
        cairo_clip(mCr);
        // One horizontal factor is shared by every line. A widest line of 200 in a 150-wide
        // rectangle gives 0.75, unless kMinCondense is larger.
        if (style.fit && widest > r.W() && r.W() > 0)
            scale = std::max(r.W() / widest, IText::kMinCondense);
    }
    SetColor(style.color);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty()) {
            const double advance = advances[i] * scale;
            double x = r.L;
            if (style.align == IText::kAlignCenter)
                x = r.L + (r.W() - advance) / 2.0;
            else if (style.align == IText::kAlignFar)
                x = r.R - advance;
            // A condensed line is shaped at the origin and placed by the transform, so the scale
            // narrows its glyphs but not its position.
            if (scale < 1.0) {
                cairo_save(mCr);
                cairo_translate(mCr, std::round(x), baseline);
                cairo_scale(mCr, scale, 1.0);
                gfx::ShowLine(mCr, gfx::ShapeLine(sized, lines[i]));
                cairo_restore(mCr);
            } else {
                gfx::ShowLine(mCr, gfx::ShapeLine(sized, lines[i], std::round(x), baseline));
            }
        }
        // The baseline advances even for empty lines, so blank lines keep their height.
        baseline += std::round(fe.height);
    }
    cairo_restore(mCr);
}
