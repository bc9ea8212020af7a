/*
 * Renders a knob strip of kKnobFrames frames. The size picks one of two geometries. Each frame
 * draws the track, the value arc, the knob body and finally the pointer, so the pointer stays on
 * top of the body. KnobAngleDegrees is the single mapping from frame to angle, used for both the
 * arc's end and the pointer.
 */
#include "tools/bitmapgen/KnobArt.h"

#include <cmath>

#include "tools/bitmapgen/Shapes.h"

namespace bitmapgen {

double KnobAngleDegrees(int frame)
{
    // Linear over 270 degrees: frame 0 gives -135, frame 32 gives 0 (twelve o'clock) and frame 64
    // gives +135, about 4.22 degrees per step.
    return -135.0 + 270.0 * frame / (kKnobFrames - 1);
}

namespace {

// Cairo measures angles from the x axis, clockwise (y points down).
double CairoAngle(double degreesFromTop)
{
    // For example, 0 degrees from the top gives -pi/2, straight up, and 135 gives pi/4, down and
    // to the right.
    return (degreesFromTop - 90.0) * M_PI / 180.0;
}

struct KnobGeometry {
    double centre;
    double trackRadius;
    double trackWidth;
    double bodyRadius;
    double pointerInner;
    double pointerOuter;
    double pointerWidth;
};

KnobGeometry GeometryFor(int size)
{
    // Any size below 32 gets the 24-pixel geometry, centred at 12.
    if (size >= 32)
        return {16.0, 13.6, 2.4, 10.2, 3.6, 9.0, 2.0};
    return {12.0, 10.3, 2.0, 7.4, 2.4, 6.6, 1.7};
}

void DrawBody(cairo_t* cr, const KnobGeometry& g)
{
    const double c = g.centre;
    // Shadow below the body.
    cairo_arc(cr, c, c + 1.2, g.bodyRadius + 0.6, 0, 2 * M_PI);
    SetColour(cr, Rgb(0, 0, 0, 0.55));
    cairo_fill(cr);
    // Rim.
    cairo_arc(cr, c, c, g.bodyRadius, 0, 2 * M_PI);
    SetColour(cr, Rgb(14, 15, 18));
    cairo_fill(cr);
    // Face: lit from the top left.
    cairo_arc(cr, c, c, g.bodyRadius - 0.8, 0, 2 * M_PI);
    cairo_pattern_t* p =
        cairo_pattern_create_linear(c - g.bodyRadius, c - g.bodyRadius, c + g.bodyRadius * 0.6, c + g.bodyRadius);
    const Colour light = palette::kKnobBody.Shade(0.22), dark = palette::kKnobBody.Shade(-0.45);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Top cap: a slightly raised inner disc.
    cairo_arc(cr, c, c, g.bodyRadius * 0.72, 0, 2 * M_PI);
    p = cairo_pattern_create_linear(0, c - g.bodyRadius, 0, c + g.bodyRadius);
    const Colour capTop = palette::kKnobBody.Shade(0.05), capBottom = palette::kKnobBody.Shade(-0.3);
    cairo_pattern_add_color_stop_rgb(p, 0, capTop.r, capTop.g, capTop.b);
    cairo_pattern_add_color_stop_rgb(p, 1, capBottom.r, capBottom.g, capBottom.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void DrawFrame(cairo_t* cr, const KnobGeometry& g, int frame)
{
    const double c = g.centre;
    const double start = CairoAngle(-135.0);
    const double end = CairoAngle(135.0);
    const double value = CairoAngle(KnobAngleDegrees(frame));

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, g.trackWidth);
    // The arc runs 270 degrees in cairo's increasing, on-screen clockwise direction, from lower
    // left over the top to lower right, so the gap sits at the bottom.
    cairo_arc(cr, c, c, g.trackRadius, start, end);
    SetColour(cr, palette::kKnobTrack);
    cairo_stroke(cr);
    if (frame > 0) {
        cairo_arc(cr, c, c, g.trackRadius, start, value);
        SetColour(cr, palette::kKnobArc);
        cairo_stroke(cr);
    } else {
        // A faint start mark so that the minimum still shows where the scale begins.
        cairo_arc(cr, c, c, g.trackRadius, start, start + 0.01);
        SetColour(cr, palette::kKnobArc.WithAlpha(0.5));
        cairo_stroke(cr);
    }

    DrawBody(cr, g);

    // The cosine and sine of the cairo angle give the pointer's direction. The pointer spans from
    // pointerInner to pointerOuter, measured out from the centre.
    const double dx = std::cos(value), dy = std::sin(value);
    cairo_set_line_width(cr, g.pointerWidth);
    cairo_move_to(cr, c + dx * g.pointerInner, c + dy * g.pointerInner);
    cairo_line_to(cr, c + dx * g.pointerOuter, c + dy * g.pointerOuter);
    SetColour(cr, palette::kPointer);
    cairo_stroke(cr);
}

} // namespace

void DrawKnobStrip(const Canvas& canvas, int size)
{
    const KnobGeometry g = GeometryFor(size);
    ForEachFrame(canvas, kKnobFrames, [&](int frame) { DrawFrame(canvas.cr(), g, frame); });
}

} // namespace bitmapgen
