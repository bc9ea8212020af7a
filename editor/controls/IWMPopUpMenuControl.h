// The menu of an enum parameter (host, extra or own parameter): shows the
// parameter's display text, as text only or on a two-frame button, and opens
// a menu of all its display texts on any press.
#pragma once

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IText.h"

class IWMPopUpMenuControl : public IControl {
public:
    static constexpr int kTextWidth = 58;
    static constexpr int kTextHeight = 12;

    // Without a bitmap (empty): rectangle (x, y, x + 58, y + 12), white text;
    // with one: (x - 1, y - 2) with the bitmap's frame size, black text.
    IWMPopUpMenuControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap = IBitmap(),
                        bool lit = false);

    void BindToPlug() override;
    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    // The menu as it would be shown now: the parameter's display texts by
    // value, the current one ticked.
    IPopupMenu BuildMenu() const;
    // A menu answer: item i selects the plain value i.
    void MenuChosen(int item);
    const IRECT& TextRECT() const { return mTextRECT; }
    const IText& TextStyle() const { return mText; }

private:
    std::string CurrentText() const;

    IRECT mTextRECT;
    IBitmap mBitmap;
    bool mLit;
    std::string mShownText;
    IText mText;
};
