/*
 * Measures and draws single-line text with cairo's toy font calls, rounding widths and cap heights
 * to whole pixels so labels land on pixel boundaries. Each measuring or drawing function calls
 * SetFont first, so font state left by an earlier call does not carry over. DrawText and
 * DrawTextUpwards measure before drawing and place text by the top of its capitals rather than by
 * its baseline.
 */
#include "tools/bitmapgen/Text.h"

#include <cmath>

namespace bitmapgen {

void SetFont(cairo_t* cr, const TextStyle& style)
{
    cairo_select_font_face(cr, text::kFace, CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey antialiasing with full hinting and hinted metrics snaps small glyphs and their advances
    // to the pixel grid.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

int TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style)
{
    SetFont(cr, style);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The advance, not the ink width, is used, so trailing spaces count and centring matches the
    // pen movement.
    return static_cast<int>(std::lround(e.x_advance));
}

int CapHeight(cairo_t* cr, const TextStyle& style)
{
    SetFont(cr, style);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "H", &e);
    // y_bearing is negative for ink above the baseline, so it is negated. A bearing of -6.4 gives
    // a cap height of 6.
    return static_cast<int>(std::lround(-e.y_bearing));
}

static int LeftEdge(int x, int width, Align align)
{
    switch (align) {
    case Align::Left:
        return x;
    case Align::Centre:
        // Integer division. A width of 25 centred at 32 gives a left edge of 20.
        return x - width / 2;
    case Align::Right:
        return x - width;
    }
    // Reached only for a value outside the three enumerators.
    return x;
}

Rect TextBox(cairo_t* cr, const std::string& text, int x, int top, Align align, const TextStyle& style)
{
    const int width = TextWidth(cr, text, style);
    const int left = LeftEdge(x, width, align);
    // Descent is estimated as 22% of the size, rounded up. Size 9 gives 1.98, which becomes 2.
    const int descent = static_cast<int>(std::ceil(style.size * 0.22));
    return {left, top, left + width, top + CapHeight(cr, style) + descent};
}

void DrawText(cairo_t* cr, const std::string& text, int x, int top, Align align, const TextStyle& style)
{
    const int width = TextWidth(cr, text, style);
    const int baseline = top + CapHeight(cr, style);
    SetFont(cr, style);
    cairo_set_source_rgba(cr, style.colour.r, style.colour.g, style.colour.b, style.colour.a);
    cairo_move_to(cr, LeftEdge(x, width, align), baseline);
    cairo_show_text(cr, text.c_str());
    // Clears the current point and path left by show_text, so a later fill does not pick them up.
    cairo_new_path(cr);
}

void DrawTextUpwards(cairo_t* cr, const std::string& text, int x, int y, const TextStyle& style)
{
    const int width = TextWidth(cr, text, style);
    const int cap = CapHeight(cr, style);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // In the rotated frame x runs up the screen and y runs right. Moving to (-width/2, cap/2)
    // centres the text along its line, and puts the baseline half a cap to the right so the
    // capitals straddle x.
    cairo_rotate(cr, -M_PI / 2);
    SetFont(cr, style);
    cairo_set_source_rgba(cr, style.colour.r, style.colour.g, style.colour.b, style.colour.a);
    cairo_move_to(cr, -width / 2, cap / 2);
    cairo_show_text(cr, text.c_str());
    cairo_new_path(cr);
    // Undoes the translate and rotate for the caller.
    cairo_restore(cr);
}

} // namespace bitmapgen
