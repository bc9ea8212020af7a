/*
 * Cairo drawing helpers for the panel art: a rounded-rectangle path, a vertical gradient fill, and
 * shapes built from them, namely raised panels, recesses, grooves, LED sockets, knob wells and
 * triangles. Most build a path and fill or stroke it at once, so they consume the current path.
 * Colours come from the shared palette, adjusted with WithAlpha and Shade. Shapes that look raised
 * or sunk are built from a highlight layer and a shadow layer drawn in a fixed order, each partly
 * covering the one before.
 */
#include "tools/bitmapgen/Shapes.h"

#include <cmath>

namespace bitmapgen {

void SetColour(cairo_t* cr, const Colour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // The radius is limited to half the shorter side. For example, w 10, h 6 and radius 8 give r =
    // 3.
    const double r = std::fmin(radius, std::fmin(w, h) / 2);
    // A new sub-path keeps the outline from joining a current point left by earlier drawing.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void FillVertical(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom)
{
    // Fills the current path; the gradient runs in device y from y0 to y1, whatever the path's
    // extent. Cairo keeps its own reference to the source, so the pattern can be released once the
    // fill is done.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void RaisedPanel(cairo_t* cr, const Rect& r, double radius, const Colour& top, const Colour& bottom)
{
    RoundedRectPath(cr, r.l, r.t, r.Width(), r.Height(), radius);
    SetColour(cr, palette::kPanelEdge);
    cairo_fill(cr);
    // A fill inset by one pixel leaves a one-pixel edge ring showing around the gradient.
    RoundedRectPath(cr, r.l + 1, r.t + 1, r.Width() - 2, r.Height() - 2, radius - 1);
    FillVertical(cr, r.t, r.b, top, bottom);
    // Light catches the top edge and fades down the sides.
    cairo_save(cr);
    // A half-pixel inset puts the one-pixel stroke on whole pixels. The highlight fades out over
    // the top 40 pixels, or over the whole height if it is shorter.
    RoundedRectPath(cr, r.l + 1.5, r.t + 1.5, r.Width() - 3, r.Height() - 3, radius - 1.5);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, r.t, 0, r.t + std::fmin(40.0, r.Height()));
    const Colour h = palette::kPanelHighlight;
    cairo_pattern_add_color_stop_rgba(p, 0, h.r, h.g, h.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, h.r, h.g, h.b, 0.0);
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    // Restoring undoes the line width and source set for the highlight.
    cairo_restore(cr);
}

void Recess(cairo_t* cr, const Rect& r, double radius)
{
    RoundedRectPath(cr, r.l, r.t, r.Width(), r.Height(), radius);
    SetColour(cr, palette::kGrooveLight.WithAlpha(0.55));
    cairo_fill(cr);
    // Leaving out the bottom row of the light fill keeps a one-pixel light lip along the lower
    // edge.
    RoundedRectPath(cr, r.l, r.t, r.Width(), r.Height() - 1, radius);
    SetColour(cr, palette::kRecessEdge);
    cairo_fill(cr);
    RoundedRectPath(cr, r.l + 1, r.t + 1, r.Width() - 2, r.Height() - 2, radius - 1);
    FillVertical(cr, r.t, r.b, palette::kRecess, palette::kRecess.Shade(0.04));
}

void HorizontalGroove(cairo_t* cr, int x0, int x1, int y)
{
    cairo_rectangle(cr, x0, y, x1 - x0, 1);
    SetColour(cr, palette::kGrooveDark);
    cairo_fill(cr);
    cairo_rectangle(cr, x0, y + 1, x1 - x0, 1);
    SetColour(cr, palette::kGrooveLight.WithAlpha(0.6));
    cairo_fill(cr);
}

void VerticalGroove(cairo_t* cr, int x, int y0, int y1)
{
    // The light line is one pixel to the right of the dark one.
    cairo_rectangle(cr, x, y0, 1, y1 - y0);
    SetColour(cr, palette::kGrooveDark);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 1, y0, 1, y1 - y0);
    SetColour(cr, palette::kGrooveLight.WithAlpha(0.6));
    cairo_fill(cr);
}

void LedSocket(cairo_t* cr, int x, int y)
{
    // Fills an 8-by-8 square at (x, y): an edge ring of one pixel, then a disc of radius 3.
    cairo_arc(cr, x + 4, y + 4, 4, 0, 2 * M_PI);
    SetColour(cr, palette::kRecessEdge);
    cairo_fill(cr);
    cairo_arc(cr, x + 4, y + 4, 3, 0, 2 * M_PI);
    // The gradient's inner circle sits up and left of the centre, putting the bright spot toward
    // the upper left.
    cairo_pattern_t* p = cairo_pattern_create_radial(x + 3.2, y + 3.2, 0.3, x + 4, y + 4, 3);
    const Colour lit = palette::kLedOff.Shade(0.18), dark = palette::kLedOff.Shade(-0.3);
    cairo_pattern_add_color_stop_rgb(p, 0, lit.r, lit.g, lit.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void KnobWell(cairo_t* cr, double cx, double cy, double radius)
{
    // Light falls from above: the well's lower rim catches it, the upper is in shade.
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - radius, 0, cy + radius);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.10);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The near-opaque disc one pixel smaller covers all but a one-pixel rim of the gradient.
    cairo_arc(cr, cx, cy, radius - 1, 0, 2 * M_PI);
    SetColour(cr, Rgb(16, 18, 22, 0.85));
    cairo_fill(cr);
}

void Triangle(cairo_t* cr, double cx, double cy, double size, int dir)
{
    const double half = size / 2;
    const double w = size * 0.8;
    // dir sets which way the tip points: 1 points right and -1 left. For example, size 10 and dir
    // 1 put the tip at cx + 4 and the base at cx - 4, from cy - 5 to cy + 5.
    cairo_move_to(cr, cx + dir * w / 2, cy);
    cairo_line_to(cr, cx - dir * w / 2, cy - half);
    cairo_line_to(cr, cx - dir * w / 2, cy + half);
    cairo_close_path(cr);
    // Fills with the caller's current source, so the colour must be set beforehand.
    cairo_fill(cr);
}

} // namespace bitmapgen
