#include "editor/controls/IWMInfoArea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/graphics/IGraphics.h"

IWMInfoArea::IWMInfoArea(IPlugBase* plug, const IRECT& rect) : IControl(plug, rect, -1), mTextRECT(rect), mBoxRECT(rect)
{
    mHide = true;
    mStyle = IText(14, IColor(255, 0, 0, 0));
    mStyle.fit = true;
}

void IWMInfoArea::Place(const IRECT& rect, const IRECT& target)
{
    if (!mHide && GetGUI() && !rect.Contains(mRECT))
        GetGUI()->Invalidate(mRECT);
    mRECT = rect;
    mTargetRECT = target;
}

void IWMInfoArea::ShowInfo(int x, int y, const char* text)
{
    std::snprintf(mText, sizeof(mText), "%s", text ? text : "");
    mLabelMode = false;
    mStyle.color = IColor(255, 0, 0, 0);

    int lines = 0;
    int longest = 0;
    for (const char* p = mText;;) {
        const char* end = std::strchr(p, '\n');
        const int len = static_cast<int>(end ? end - p : static_cast<long>(std::strlen(p)));
        longest = std::max(longest, len);
        ++lines;
        if (!end)
            break;
        p = end + 1;
    }
    const int w = 5 * longest + 16;
    const int l = x + std::min(0, kEditorWidth - (x + w));
    mTextRECT = IRECT(l + 8, y + 8, l + 5 * longest + 8, y + 10 * lines + (lines == 1 ? 14 : 16));
    mBoxRECT = IRECT(l + 2, y + 2, mTextRECT.R + 6, mTextRECT.B + 6);
    const IRECT r(l, y, mTextRECT.R + 8, mTextRECT.B + 8);
    Place(r, r);
    Hide(false);
    MarkDirty();
}

void IWMInfoArea::ShowLabel(int x, int y, const char* name)
{
    std::snprintf(mText, sizeof(mText), "%s", name ? name : "");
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
    if (mLabelMode) {
        g.FillRect(kLabelColor, mBoxRECT);
    } else {
        g.FillRoundRect(IColor(255, 0, 0, 0), mRECT, 8.0);
        g.FillRoundRect(IColor(255, 255, 255, 255), mBoxRECT, 8.0);
    }
    if (mText[0])
        g.DrawText(mStyle, mText, mTextRECT);
}

void IWMInfoArea::OnMouseDown(int, int, const IMouseMod&)
{
    Hide(true);
}
