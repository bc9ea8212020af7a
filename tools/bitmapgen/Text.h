// Printed texts in Liberation Sans (metric-compatible with Arial), hinted and
// placed on whole pixels so that small labels stay crisp.
#pragma once

#include <cairo.h>

#include <string>

#include "tools/bitmapgen/Geometry.h"
#include "tools/bitmapgen/Palette.h"

namespace bitmapgen {

enum class Align { Left, Centre, Right };

struct TextStyle {
    double size;
    bool bold;
    Colour colour;
};

namespace text {

inline constexpr const char* kFace = "Liberation Sans";
inline constexpr TextStyle kLabel{9, false, palette::kLabel};
inline constexpr TextStyle kTitle{9, true, palette::kTitle};
inline constexpr TextStyle kSmall{8, false, palette::kLabel};
inline constexpr TextStyle kBig{22, true, Colour{1.0, 1.0, 192 / 255.0, 0.35}};

} // namespace text

// Selects the face, size and hinting on the context.
void SetFont(cairo_t* cr, const TextStyle& style);
int TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style);
// Distance from the top of a capital letter to the baseline.
int CapHeight(cairo_t* cr, const TextStyle& style);
// The box a text occupies when drawn with DrawText at (x, top): cap top to the
// lowest descender.
Rect TextBox(cairo_t* cr, const std::string& text, int x, int top, Align align, const TextStyle& style);
// Draws the text with its capitals' top at `top`; x is the left edge, centre or
// right edge by `align`.
void DrawText(cairo_t* cr, const std::string& text, int x, int top, Align align, const TextStyle& style);
// The same, rotated a quarter turn anticlockwise, reading upwards; (x, y) is
// the centre of the text's line.
void DrawTextUpwards(cairo_t* cr, const std::string& text, int x, int y, const TextStyle& style);

} // namespace bitmapgen
