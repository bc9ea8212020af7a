// A text style: face, size in pixels (the em size), colour, style and
// alignment. Text is drawn from the top of its rectangle (its line box), or,
// with kVAlignMiddle, centred on its glyphs' own extent: the capitals' height
// and whatever rises above or hangs below it; such a text is drawn smaller
// while its glyphs are taller than the rectangle (down to kMinCondense of its
// size) and is clipped to the rectangle's top and bottom. With `fit`, text
// wider than its rectangle is condensed to its width (down to kMinCondense of
// its natural width) and clipped to the rectangle's sides.
#pragma once

#include <string>

#include "framework/graphics/IColor.h"

struct IText {
    enum Style { kStyleNormal, kStyleBold, kStyleItalic };
    enum Align { kAlignNear, kAlignCenter, kAlignFar };
    enum VAlign { kVAlignTop, kVAlignMiddle };

    std::string face = "Arial";
    int size = 14;
    IColor color{255, 0, 0, 0};
    Style style = kStyleNormal;
    Align align = kAlignCenter;
    VAlign valign = kVAlignTop;
    bool fit = false;

    static constexpr double kMinCondense = 0.6;

    IText() = default;
    IText(int size_, const IColor& color_, const char* face_ = "Arial", Style style_ = kStyleNormal,
          Align align_ = kAlignCenter)
        : face(face_), size(size_), color(color_), style(style_), align(align_)
    {
    }
};
