/*
 * Draws the two frames of each lever switch. For the frame index ForEachFrame passes, it paints a
 * dark rounded slot and then a lever over it, so the lever covers part of the slot. Frame index 1
 * is the on state: the lever moves and takes the gate colour, while frame 0 uses a fixed colour.
 */
#include "tools/bitmapgen/SwitchArt.h"

#include "tools/bitmapgen/Shapes.h"

namespace bitmapgen {

namespace {

void DrawSlot(cairo_t* cr, double x, double y, double w, double h)
{
    // A radius of half the shorter side rounds the ends fully. The 6 x 18 slot gets a radius of 3.
    RoundedRectPath(cr, x, y, w, h, std::min(w, h) / 2);
    SetColour(cr, Rgb(4, 5, 6));
    cairo_fill(cr);
    // The inner path is inset by 1 px, so the darker fill above stays visible as a 1 px rim.
    RoundedRectPath(cr, x + 1, y + 1, w - 2, h - 2, std::min(w, h) / 2 - 1);
    FillVertical(cr, y, y + h, Rgb(14, 15, 18), Rgb(30, 32, 37));
}

void DrawLever(cairo_t* cr, double x, double y, double w, double h, bool on)
{
    const Colour base = on ? palette::kGate : Rgb(120, 104, 88);
    // The shadow is drawn first, half a pixel lower, so the lever body painted next covers all of
    // it except the bottom edge.
    RoundedRectPath(cr, x, y + 0.5, w, h, 2);
    SetColour(cr, Rgb(0, 0, 0, 0.5));
    cairo_fill(cr);
    RoundedRectPath(cr, x, y, w, h, 2);
    SetColour(cr, base.Shade(-0.6));
    cairo_fill(cr);
    RoundedRectPath(cr, x + 1, y + 1, w - 2, h - 2, 1.5);
    FillVertical(cr, y, y + h, base.Shade(0.35), base.Shade(-0.15));
    // Grip line across the lever.
    cairo_rectangle(cr, x + 2, y + h / 2 - 0.5, w - 4, 1);
    SetColour(cr, base.Shade(-0.5).WithAlpha(0.7));
    cairo_fill(cr);
}

} // namespace

void DrawVerticalSwitch(const Canvas& canvas)
{
    ForEachFrame(canvas, 2, [&](int frame) {
        cairo_t* cr = canvas.cr();
        const bool on = frame == 1;
        DrawSlot(cr, 2, 1, 6, 18);
        // The lever is 9 px tall in a 20 px frame. On sits at y 1 and spans 1..10; off sits at y
        // 10 and spans 10..19.
        DrawLever(cr, 0, on ? 1 : 10, 10, 9, on);
    });
}

void DrawHorizontalSwitch(const Canvas& canvas)
{
    ForEachFrame(canvas, 2, [&](int frame) {
        cairo_t* cr = canvas.cr();
        const bool on = frame == 1;
        DrawSlot(cr, 1, 2, 18, 6);
        // The same travel turned sideways: x 1 when off, x 10 when on, in a 20 px wide frame.
        DrawLever(cr, on ? 10 : 1, 0, 9, 10, on);
    });
}

} // namespace bitmapgen
