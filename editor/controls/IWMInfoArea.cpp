/*
 * Lays out and paints the overlay in two modes. ShowInfo sizes a box from the text's line count
 * and longest line, while ShowLabel centres a fixed label rectangle. Both store the text, pick a
 * text colour, set the text and box rectangles, move the control with Place, and then show it and
 * mark it dirty. Draw chooses its painting from mLabelMode.
 */
#include "editor/controls/IWMInfoArea.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"

IWMInfoArea::IWMInfoArea(IPlugBase* plug, const IRECT& rect) : IControl(plug, rect, -1), mTextRECT(rect), mBoxRECT(rect)
{
    mHide = true;
    mStyle = IText(14, IColor(255, 0, 0, 0));
    mStyle.fit = true;
}

void IWMInfoArea::Place(const IRECT& rect, const IRECT& target)
{
    // The editor paints again all the control covered at its last paint.
    mRECT = rect;
    mTargetRECT = target;
}

namespace {

// Characters of a UTF-8 text: every byte but the continuation bytes.
int CodePoints(const std::string& s, std::size_t from, std::size_t to)
{
    int n = 0;
    for (std::size_t i = from; i < to; ++i)
        n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return n;
}

} // namespace

void IWMInfoArea::ShowInfo(int x, int y, const std::string& text)
{
    mText = text;
    mLabelMode = false;
    mStyle.color = IColor(255, 0, 0, 0);

    int lines = 0;
    int longest = 0;
    // Each newline ends a line, so a text ending in '\n' counts an empty last line, and an empty
    // text counts one line of width 0.
    for (std::size_t p = 0;;) {
        const std::size_t end = mText.find('\n', p);
        longest = std::max(longest, CodePoints(mText, p, end == std::string::npos ? mText.size() : end));
        ++lines;
        if (end == std::string::npos)
            break;
        p = end + 1;
    }
    // Each code point is 5 pixels wide, plus margins. A 20-character longest line gives w = 116,
    // so at x = 1200 the left edge becomes 1200 + (1280 - 1316) = 1164.
    const int w = 5 * longest + 16;
    const int l = std::max(0, x + std::min(0, kEditorWidth - (x + w)));
    // The bottom grows 10 pixels per line, with 14 extra for one line and 16 for more: one line at
    // y ends at y + 24, two lines at y + 36.
    mTextRECT = IRECT(l + 8, y + 8, l + 5 * longest + 8, y + 10 * lines + (lines == 1 ? 14 : 16));
    mBoxRECT = IRECT(l + 2, y + 2, mTextRECT.R + 6, mTextRECT.B + 6);
    const IRECT r(l, y, mTextRECT.R + 8, mTextRECT.B + 8);
    Place(r, r);
    Hide(false);
    MarkDirty();
}

void IWMInfoArea::ShowLabel(int x, int y, const std::string& name)
{
    mText = name;
    mLabelMode = true;
    mStyle.color = IColor(255, 255, 255, 255);
    mTextRECT = IRECT(x - 60, y - 6, x + 60, y + 10);
    mBoxRECT = IRECT(x - 64, y - 10, x + 64, y + 12);
    Place(IRECT(0, 0, kEditorWidth, kEditorHeight), mTextRECT);
    Hide(false);
    MarkDirty();
}

void IWMInfoArea::HideArea()
{
    Hide(true);
}

void IWMInfoArea::Draw(IDrawContext& g)
{
    // Label mode paints only the translucent box. Info mode fills the whole control black, then
    // paints the white box inset by 2 pixels over it, which leaves a black frame.
    if (mLabelMode) {
        g.FillRect(kLabelColor, mBoxRECT);
    } else {
        g.FillRoundRect(IColor(255, 0, 0, 0), mRECT, 8.0);
        g.FillRoundRect(IColor(255, 255, 255, 255), mBoxRECT, 8.0);
    }
    if (!mText.empty())
        g.DrawText(mStyle, mText, mTextRECT);
}

void IWMInfoArea::OnMouseDown(int, int, const IMouseMod&)
{
    Hide(true);
}
