// The drawing vocabulary shared by every picture: rounded outlines, gradients,
// raised panels, sunken displays, engraved lines and LED sockets.
#pragma once

#include <cairo.h>

#include "tools/bitmapgen/Geometry.h"
#include "tools/bitmapgen/Palette.h"

namespace bitmapgen {

void SetColour(cairo_t* cr, const Colour& c);
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
// Fills the current path with a vertical gradient from y0 (top) to y1 (bottom).
void FillVertical(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom);
// A raised panel filling the rectangle: gradient body, light top edge, dark rim.
void RaisedPanel(cairo_t* cr, const Rect& r, double radius, const Colour& top, const Colour& bottom);
// A sunken area (displays, text menus): dark floor, dark top edge, faint light
// lower edge.
void Recess(cairo_t* cr, const Rect& r, double radius);
// Engraved lines: a dark line with a light one below (or right of) it.
void HorizontalGroove(cairo_t* cr, int x0, int x1, int y);
void VerticalGroove(cairo_t* cr, int x, int y0, int y1);
// The unlit LED under an 8 x 8 LED picture at (x, y).
void LedSocket(cairo_t* cr, int x, int y);
// A shallow round well that a knob sits in, centred at (cx, cy).
void KnobWell(cairo_t* cr, double cx, double cy, double radius);
// Filled triangle pointing left (dir < 0) or right (dir > 0), centred at (cx, cy).
void Triangle(cairo_t* cr, double cx, double cy, double size, int dir);

} // namespace bitmapgen
