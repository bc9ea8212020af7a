/*
 * Paints the LED, the seven-segment digit strip and the master-slot pictures. The lit and unlit
 * master signs come from one shared routine, and the master head reuses the header bar before
 * clearing a window for the sign. Routines taking a Canvas fill a whole picture; those taking a
 * cairo_t and a position draw onto a larger picture.
 */
#include "tools/bitmapgen/IndicatorArt.h"

#include <cmath>

#include "tools/bitmapgen/Shapes.h"
#include "tools/bitmapgen/Text.h"

namespace bitmapgen {

void DrawLed(const Canvas& canvas)
{
    cairo_t* cr = canvas.cr();
    // Glow fading to the picture's edge.
    cairo_pattern_t* glow = cairo_pattern_create_radial(4, 4, 0, 4, 4, 4);
    const Colour on = palette::kLedOn;
    // The stops run from a near-white centre through the LED colour to zero alpha at radius 4, so
    // the glow fades out at the circle's edge.
    cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.86, 0.78, 1.0);
    cairo_pattern_add_color_stop_rgba(glow, 0.45, on.r, on.g, on.b, 1.0);
    cairo_pattern_add_color_stop_rgba(glow, 0.8, on.r, on.g * 0.6, on.b * 0.5, 0.85);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, on.r * 0.6, 0.0, 0.0, 0.0);
    cairo_arc(cr, 4, 4, 4, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    // The context keeps its own reference to the source pattern, so the pattern can be released
    // after the fill.
    cairo_pattern_destroy(glow);
    // Specular spot.
    cairo_arc(cr, 3.2, 3.0, 1.0, 0, 2 * M_PI);
    SetColour(cr, Rgb(255, 255, 255, 0.8));
    cairo_fill(cr);
}

namespace {

// Segments a..g of each digit, as bits 0..6.
constexpr int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawSegments(cairo_t* cr, int mask, const Colour& colour)
{
    // Pixel-aligned segments, 2 pixels thick, in the box x 2..10, y 1..15.
    struct Seg {
        int x, y, w, h;
    };
    constexpr Seg seg[7] = {
        {3, 1, 6, 2},  // a: top
        {8, 2, 2, 6},  // b: upper right
        {8, 8, 2, 6},  // c: lower right
        {3, 13, 6, 2}, // d: bottom
        {2, 8, 2, 6},  // e: lower left
        {2, 2, 2, 6},  // f: upper left
        {3, 7, 6, 2},  // g: middle
    };
    SetColour(cr, colour);
    // Each set bit adds a rectangle, and one fill paints them all. For example, digit 1 is 0x06,
    // which sets bits 1 and 2: segments b and c.
    for (int i = 0; i < 7; ++i)
        if (mask & (1 << i))
            cairo_rectangle(cr, seg[i].x, seg[i].y, seg[i].w, seg[i].h);
    cairo_fill(cr);
}

} // namespace

void DrawDigitStrip(const Canvas& canvas)
{
    ForEachFrame(canvas, 10, [&](int digit) {
        cairo_t* cr = canvas.cr();
        // All seven segments at 9% alpha show as the unlit ghost under the lit ones.
        DrawSegments(cr, 0x7F, palette::kDigit.WithAlpha(0.09));
        DrawSegments(cr, kSegments[digit], palette::kDigit);
    });
}

static void DrawSign(cairo_t* cr, double x, double y, bool lit)
{
    const Colour face = lit ? palette::kMaster : Rgb(48, 51, 58);
    // A 14 x 16 dark rim surrounds a 12 x 14 gradient face inset by 1. The letter is centred at x
    // + 7, half the width.
    RoundedRectPath(cr, x, y, 14, 16, 3);
    SetColour(cr, lit ? palette::kMaster.Shade(-0.65) : Rgb(10, 11, 13));
    cairo_fill(cr);
    RoundedRectPath(cr, x + 1, y + 1, 12, 14, 2);
    FillVertical(cr, y + 1, y + 15, face.Shade(lit ? 0.3 : 0.08), face.Shade(lit ? -0.15 : -0.2));
    TextStyle style{10, true, lit ? Rgb(40, 18, 4) : Rgb(112, 118, 130)};
    DrawText(cr, "M", static_cast<int>(x) + 7, static_cast<int>(y) + 4, Align::Centre, style);
}

void DrawMasterSign(const Canvas& canvas)
{
    DrawSign(canvas.cr(), 0, 0, true);
}

void DrawUnlitMasterSign(cairo_t* cr, int x, int y)
{
    DrawSign(cr, x, y, false);
}

void DrawHeaderBar(cairo_t* cr, int x, int y, bool master)
{
    const Colour top = master ? palette::kMasterDark.Shade(0.18) : Rgb(58, 63, 73);
    const Colour bottom = master ? palette::kMasterDark.Shade(-0.2) : Rgb(34, 37, 44);
    // Filling the whole 128 x 24 with the edge colour first leaves that colour in the corners
    // outside the rounded face.
    cairo_rectangle(cr, x, y, 128, 24);
    SetColour(cr, palette::kPanelEdge);
    cairo_fill(cr);
    RoundedRectPath(cr, x + 1, y + 1, 126, 22, 3);
    FillVertical(cr, y + 1, y + 23, top, bottom);
    cairo_rectangle(cr, x + 3, y + 1, 122, 1);
    SetColour(cr, master ? palette::kMaster.WithAlpha(0.55) : palette::kPanelHighlight.WithAlpha(0.8));
    cairo_fill(cr);
}

void DrawMasterHead(const Canvas& canvas)
{
    cairo_t* cr = canvas.cr();
    DrawHeaderBar(cr, 0, 0, true);
    // Let the master sign below show through.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 2, 5, 14, 16);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void DrawMasterBack(const Canvas& canvas)
{
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, 128, 300);
    SetColour(cr, palette::kBackdrop);
    cairo_fill(cr);
    // Half-pixel offsets put the 1-pixel stroke on pixel centres so it stays sharp.
    RoundedRectPath(cr, 0.5, 0.5, 127, 299, 5);
    FillVertical(cr, 0, 300, palette::kMasterDark.Shade(0.05), palette::kMasterDark.Shade(-0.35));
    RoundedRectPath(cr, 0.5, 0.5, 127, 299, 5);
    SetColour(cr, palette::kMaster);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Diagonal hatching: an empty master slot reads as reserved floor.
    cairo_save(cr);
    RoundedRectPath(cr, 3, 3, 122, 294, 4);
    cairo_clip(cr);
    SetColour(cr, palette::kMaster.WithAlpha(0.07));
    cairo_set_line_width(cr, 3);
    // Each line rises at 45 degrees from (i, 300) to (i + 300, 0), 12 pixels apart. Starting at
    // -300 lets lines that begin left of the picture still cross it.
    for (int i = -300; i < 128; i += 12) {
        cairo_move_to(cr, i, 300);
        cairo_line_to(cr, i + 300, 0);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace bitmapgen
