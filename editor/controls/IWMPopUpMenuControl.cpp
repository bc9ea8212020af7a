/*
 * Shows a parameter's display text, with or without a button bitmap, and sets the parameter from a
 * menu of its display texts. The text is taken in TakeDrawState before a paint. A click builds the
 * menu and checks the current text. The chosen item's index is written to the parameter under the
 * plug-in mutex.
 */
#include "editor/controls/IWMPopUpMenuControl.h"

#include <algorithm>

#include "editor/controls/ButtonText.h"
#include "framework/graphics/IGraphics.h"

namespace {

IRECT MenuRect(int x, int y, const IBitmap& bitmap)
{
    // Without a bitmap the control is a fixed kTextWidth × kTextHeight text rectangle. With one,
    // it is the bitmap's frame placed 1 pixel left and 2 pixels up.
    if (bitmap.Empty())
        return IRECT(x, y, x + IWMPopUpMenuControl::kTextWidth, y + IWMPopUpMenuControl::kTextHeight);
    return IRECT(x - 1, y - 2, x - 1 + bitmap.FrameWidth(), y - 2 + bitmap.FrameHeight());
}

} // namespace

IWMPopUpMenuControl::IWMPopUpMenuControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap, bool lit)
    : IControl(plug, MenuRect(x, y, bitmap), paramIdx), mBitmap(bitmap), mLit(lit),
      mText(12, bitmap.Empty() ? IColor(192, 255, 255, 255) : IColor(192, 0, 0, 0))
{
    mTextRECT = mRECT;
    mTextRECT.T += bitmap.Empty() ? 2 : 4;
    mText.fit = true;
    mText.valign = IText::kVAlignMiddle;
    // A double click opens the menu like a single click.
    mDblAsSingleClick = true;
}

void IWMPopUpMenuControl::BindToPlug()
{
    // Starts from the parameter's current value. Without a parameter the value stays unchanged.
    if (const IParameter* p = GetParam())
        mValue = p->GetNormalized();
}

void IWMPopUpMenuControl::TakeDrawState()
{
    mShownText = CurrentText();
}

std::string IWMPopUpMenuControl::CurrentText() const
{
    const IParameter* p = GetParam();
    if (!p)
        return std::string();
    char buf[IParameter::kDisplayBufferLength] = {};
    p->ParamDisplayText(p->Value(), false, buf, true);
    return buf;
}

void IWMPopUpMenuControl::Draw(IDrawContext& g)
{
    bool showText = true;
    if (!mBitmap.Empty()) {
        // With a bitmap, frame 2 is drawn and the text shown when the control is lit or its value
        // is above 0. Otherwise frame 1 is drawn with no text.
        showText = mLit || mValue > 0.0;
        g.DrawBitmap(mBitmap, mRECT, showText ? 2 : 1, mBlendWeight);
    }
    if (showText && !mShownText.empty())
        g.DrawText(mText, mShownText, mBitmap.Empty() ? mTextRECT : editor::ButtonTextRect(mTextRECT));
}

IPopupMenu IWMPopUpMenuControl::BuildMenu() const
{
    IPopupMenu menu;
    const IParameter* p = GetParam();
    if (!p)
        return menu;
    const std::string current = CurrentText();
    for (int i = 0; i < p->NDisplayTexts(); ++i) {
        const char* t = p->DisplayTextForValue(i);
        const std::string item = t ? t : "";
        // An item is checked when its text equals the current text, so equal texts are all
        // checked. A null display text becomes an empty item.
        menu.AddItem(item, item == current ? IPopupMenu::kChecked : IPopupMenu::kNoFlags);
    }
    return menu;
}

void IWMPopUpMenuControl::OnMouseDown(int, int, const IMouseMod&)
{
    if (!GetGUI())
        return;
    GetGUI()->PopupMenu(this, BuildMenu(), mRECT, [this](const IPopupMenuResult& r) {
        // The top-level index of the choice is the item number.
        if (r.chosen && !r.path.empty())
            MenuChosen(r.path.front());
    });
}

void IWMPopUpMenuControl::MenuChosen(int item)
{
    IMutexLock lock(mPlug->Mutex());
    IParameter* p = GetParam();
    if (!p || !AcceptsInput())
        return;
    // The item index is used as the plain value, clamped to the range: item 3 with a range of 0..2
    // gives 2.
    const double plain = std::clamp(static_cast<double>(item), p->GetMin(), p->GetMax());
    const double normalized = p->ParamNormalized(plain);
    SetValueFromUserInput(normalized);
    // An extra parameter is never sent by the kit: send it here, changed or not.
    if (mParamIdx < 0)
        mPlug->SetParamFromEditor(mParamIdx, normalized);
}
