// Text faces through FreeType (cairo's FT font faces), shared by every editor
// of the process. "Arial", the editor's face, is Liberation Sans (regular and
// bold), a metric-compatible face embedded in the library, so that every
// machine draws the same pixels; other faces, and an italic, are matched by
// fontconfig among the installed ones. A letter the face lacks (CJK, emoji)
// is drawn from the first installed font that has it, in fontconfig's order
// for the face; a letter no installed font has is the face's box.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <cairo.h>

#include "framework/graphics/IText.h"

namespace gfx {

// A scaled font for the style (face, size, bold/italic); owned by the cache,
// valid for the life of the process.
cairo_scaled_font_t* ScaledFont(const IText& style);
// The family drawn for the style's face, e.g. "Liberation Sans".
std::string MatchedFamily(const IText& style);
// Makes the face's regular and bold fonts at these sizes and renders their
// printable ASCII glyphs once, so that a first paint finds them ready.
void PreloadFonts(const char* face, std::span<const int> sizes);

// One line of text as glyphs: runs of one font each, placed from the pen
// position given (x, and y on the baseline). A line the style's font covers
// is one run of it, placed as cairo places a text. The fonts are the cache's.
struct GlyphRun {
    cairo_scaled_font_t* font = nullptr;
    std::vector<cairo_glyph_t> glyphs;
};
struct GlyphLine {
    std::vector<GlyphRun> runs;
    double advance = 0.0;
};
GlyphLine ShapeLine(const IText& style, const std::string& utf8, double x = 0.0, double y = 0.0);
// Draws a shaped line with the context's source.
void ShowLine(cairo_t* cr, const GlyphLine& line);

// Width in pixels of one line of text (its advance).
double TextWidth(const IText& style, const std::string& utf8);
// Line height of the style's font in pixels.
double LineHeight(const IText& style);

// The rows a line's glyphs cover as they are drawn (the hinted glyph
// images, not the font's line box): from `top` to before `bottom`, counted
// from the baseline, upwards negative. Empty (0, 0) for a line without ink.
struct InkRows {
    int top = 0;
    int bottom = 0;
};
InkRows LineInk(const IText& style, const std::string& utf8);

// Texts are UTF-8; a text that is not valid UTF-8 is read as Latin-1.
std::string ToUtf8(const std::string& text);
// The number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(const std::string& utf8);
// The byte offset of character n (at most the text's size).
std::size_t Utf8Offset(const std::string& utf8, std::size_t n);

} // namespace gfx
