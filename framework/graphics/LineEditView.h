// How a text field shows its line (LineEdit): the selection, the text and a
// one-pixel caret, in a box that the text scrolls through sideways. The
// caret, and with it the letter just typed before it, always lies inside the
// box; the text scrolls no further than its end needs.
#pragma once

#include "framework/graphics/IDrawContext.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"
#include "framework/graphics/LineEdit.h"

class LineEditView {
public:
    // box: where the line is drawn, its text starting at box.L when not
    // scrolled and its line box at box.T; nothing is drawn beside the box.
    void Draw(IDrawContext& g, const LineEdit& line, const IText& style, const IRECT& box);

    // Pixels the text is moved to the left, as last drawn.
    int Scroll() const { return mScroll; }
    // Where the caret stood when last drawn (its column).
    int CaretX() const { return mCaretX; }

private:
    int mScroll = 0;
    int mCaretX = 0;
};
