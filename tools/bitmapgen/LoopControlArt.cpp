#include "tools/bitmapgen/LoopControlArt.h"

#include <cmath>

#include "tools/bitmapgen/Shapes.h"

namespace bitmapgen {

namespace {

// Where the control draws: the waveform of the left window spans x 1..57 and
// the right one x 57..113, both centred on row 56; the names and values sit in
// rows 1..20; the nudge buttons in rows 103..113; the close box at (103, 2).
constexpr int kZeroRow = 56;

void DrawWindow(cairo_t* cr, int x0, int x1, const Colour& tint)
{
    cairo_rectangle(cr, x0, 2, x1 - x0, 99);
    FillVertical(cr, 2, 101, tint.Mix(palette::kRecess, 0.82), tint.Mix(palette::kRecess, 0.9));
    // Zero line and a faint grid.
    SetColour(cr, tint.WithAlpha(0.35));
    cairo_rectangle(cr, x0, kZeroRow, x1 - x0, 1);
    cairo_fill(cr);
    SetColour(cr, tint.WithAlpha(0.10));
    for (int y : {kZeroRow - 28, kZeroRow + 28})
        cairo_rectangle(cr, x0, y, x1 - x0, 1);
    cairo_fill(cr);
}

void DrawNudgeButton(cairo_t* cr, int x, int step)
{
    RoundedRectPath(cr, x, 103, 10, 10, 2);
    SetColour(cr, Rgb(6, 7, 9));
    cairo_fill(cr);
    RoundedRectPath(cr, x + 1, 104, 8, 8, 1.5);
    FillVertical(cr, 104, 112, Rgb(78, 84, 96), Rgb(48, 52, 60));
    SetColour(cr, palette::kLabel.WithAlpha(0.9));
    const int dir = step < 0 ? -1 : 1;
    if (std::abs(step) == 10) {
        Triangle(cr, x + 5 - dir * 1.6, 108, 5, dir);
        Triangle(cr, x + 5 + dir * 1.6, 108, 5, dir);
    } else {
        Triangle(cr, x + 5, 108, 5, dir);
    }
}

} // namespace

void DrawLoopControl(const Canvas& canvas)
{
    cairo_t* cr = canvas.cr();
    RoundedRectPath(cr, 0, 0, 116, 116, 4);
    SetColour(cr, Rgb(4, 5, 6));
    cairo_fill(cr);
    RoundedRectPath(cr, 1, 1, 114, 114, 3);
    FillVertical(cr, 1, 115, Rgb(44, 48, 56), Rgb(30, 33, 39));

    DrawWindow(cr, 1, 57, Rgb(96, 192, 96));
    DrawWindow(cr, 57, 113, Rgb(192, 96, 96));
    // The seam between the windows.
    cairo_rectangle(cr, 56, 2, 1, 99);
    SetColour(cr, palette::kLabel.WithAlpha(0.35));
    cairo_fill(cr);

    // Darker band under the names and values so they read over any waveform.
    cairo_rectangle(cr, 1, 1, 114, 21);
    SetColour(cr, Rgb(0, 0, 0, 0.35));
    cairo_fill(cr);

    const int steps[4] = {-10, -1, 1, 10};
    for (int i = 0; i < 4; ++i) {
        DrawNudgeButton(cr, 2 + 11 * i, steps[i]);
        DrawNudgeButton(cr, 70 + 11 * i, steps[i]);
    }

    // Close box.
    RoundedRectPath(cr, 103, 2, 10, 10, 2);
    SetColour(cr, Rgb(120, 36, 32));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, palette::kLabel);
    cairo_move_to(cr, 105.5, 4.5);
    cairo_line_to(cr, 110.5, 9.5);
    cairo_move_to(cr, 110.5, 4.5);
    cairo_line_to(cr, 105.5, 9.5);
    cairo_stroke(cr);
}

} // namespace bitmapgen
