/*
 * Sizes a tooltip from its text's lines and places it beside the pointer, then draws the text in a
 * framed pale box. It asks for no input events, so only exposure and structure events reach it.
 */
#include "framework/graphics/x11/X11Tooltip.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Fonts.h"

namespace {

const IText kTipText(12, IColor(255, 0, 0, 0), "Arial", IText::kStyleNormal, IText::kAlignNear);

} // namespace

IRECT X11Tooltip::Geometry(Display* display, const std::string& text, int rootX, int rootY)
{
    const std::string utf8 = gfx::ToUtf8(text);
    double w = 0;
    int lines = 1;
    std::size_t start = 0;
    // Measures each line up to a newline and counts the lines; the part after the last newline is
    // measured below. For example, "ab\ncd" gives 2 lines.
    for (std::size_t nl; (nl = utf8.find('\n', start)) != std::string::npos; start = nl + 1, ++lines)
        w = std::max(w, gfx::TextWidth(kTipText, utf8.substr(start, nl - start)));
    w = std::max(w, gfx::TextWidth(kTipText, utf8.substr(start)));
    // Adds 5 px of padding on each side and 3 px above and below, matching the text rectangle in
    // Draw.
    const int width = static_cast<int>(std::ceil(w)) + 10;
    const int height = lines * static_cast<int>(std::round(gfx::LineHeight(kTipText))) + 6;
    const IRECT screen = x11::ScreenRect(display);
    // The tip goes 12 px right of the pointer, shifted left to stay on screen, and 18 px below it.
    // It flips above the pointer when it would run off the bottom, and is clamped at 0.
    int x = std::min(rootX + 12, screen.R - width);
    int y = rootY + 18;
    if (y + height > screen.B)
        y = rootY - height - 4;
    x = std::max(x, 0);
    y = std::max(y, 0);
    return IRECT(x, y, x + width, y + height);
}

X11Tooltip::X11Tooltip(Display* display, const std::string& text, int rootX, int rootY)
    : X11Window(display, Geometry(display, text, rootX, rootY), Options{0, true, 0}), mText(text)
{
}

void X11Tooltip::Draw(IDrawContext& g)
{
    const IRECT all(0, 0, mWidth, mHeight);
    g.FillRect(IColor(255, 255, 255, 225), all);
    g.DrawRect(IColor(255, 90, 90, 90), all);
    g.DrawText(kTipText, mText, IRECT(5, 3, mWidth - 5, mHeight - 3));
}
