/*
 * Draws a LineEdit's selection, text and caret, clipped to a box. It keeps a sideways scroll
 * between draws so that the caret stays visible. Widths are measured with the style left-aligned
 * and unfitted, so they match the drawn text.
 */
#include "framework/graphics/LineEditView.h"

#include <algorithm>

#include "framework/graphics/Fonts.h"

void LineEditView::Draw(IDrawContext& g, const LineEdit& line, const IText& style, const IRECT& box)
{
    IText near = style;
    near.align = IText::kAlignNear;
    near.fit = false;
    const std::string& text = line.Text();
    const auto xOf = [&](std::size_t chars) {
        return static_cast<int>(gfx::TextWidth(near, text.substr(0, line.Offset(chars))));
    };
    // The caret takes the box's last column at most; the end of the text
    // lies within the box once scrolled to it.
    const int room = std::max(box.W(), 1) - 1;
    const int caret = xOf(line.Caret());
    // First the scroll shrinks so that it needs no more than the text's end does. Then it is
    // clamped so the caret lands within [0, room]. Example: a caret at 130 in a 101-pixel box
    // (room 100) needs a scroll of at least 30. A scroll larger than 130 drops to 130, which puts
    // the caret at the left edge.
    mScroll = std::min(mScroll, std::max(0, xOf(gfx::Utf8Length(text)) - room));
    mScroll = std::clamp(mScroll, std::max(0, caret - room), caret);
    const int left = box.L - mScroll;
    mCaretX = left + caret;

    const int lineH = static_cast<int>(gfx::LineHeight(near));
    cairo_t* cr = g.Cairo();
    cairo_save(cr);
    cairo_rectangle(cr, box.L, box.T, box.W(), box.H());
    cairo_clip(cr);
    if (line.HasSelection())
        g.FillRect(IColor(255, 170, 200, 245),
                   IRECT(left + xOf(line.SelectionStart()), box.T, left + xOf(line.SelectionEnd()), box.T + lineH));
    g.DrawText(near, text, IRECT(left, box.T, box.R, box.B));
    g.DrawLine(IColor(255, 0, 0, 0), mCaretX, box.T, mCaretX, box.T + lineH - 1, false);
    cairo_restore(cr);
}
