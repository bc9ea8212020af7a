// Where a button's text goes: the text rectangle of a two-frame button
// (button.png and its colours, button_red.png), narrowed to the button's
// face. The art (tools/bitmapgen ButtonArt) leaves a transparent column and
// a one-pixel rim on either side and the rim and a shadow at the bottom, so a
// text fitted here keeps a pixel clear of the rim.
#pragma once

#include "framework/graphics/IRECT.h"

namespace editor {

inline constexpr int kButtonTextSide = 3;
inline constexpr int kButtonTextBottom = 2;

constexpr IRECT ButtonTextRect(const IRECT& textRect)
{
    return IRECT(textRect.L + kButtonTextSide, textRect.T, textRect.R - kButtonTextSide,
                 textRect.B - kButtonTextBottom);
}

} // namespace editor
