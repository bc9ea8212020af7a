// A MIDI key shown as a note name, as text or on a two-frame button (frame 2
// while a key is set); any press opens a menu of the 128 keys in eleven
// octave submenus. Bound to a key parameter, it always shows the parameter's
// key.
#pragma once

#include "editor/controls/NoteName.h"
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IText.h"

class IWMKeyControl : public IControl {
public:
    static constexpr int kDroneControlId = -312;
    static constexpr int kOctaveGroups = 11;

    // Text only: rectangle (x, y, x + 32, y + 12).
    IWMKeyControl(IPlugBase* plug, int x, int y, int paramIdx);
    // On a two-frame button: rectangle (x, y) with one frame's size, the text
    // 4 pixels lower.
    IWMKeyControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap);

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    virtual void SetTextStyle();
    virtual void SetKey(int key);
    virtual void UpdateLabel();
    virtual void ShowKeyMenu();

    int Key() const { return mKey; }
    const char* NoteName() const { return mNoteName; }
    const IRECT& TextRECT() const { return mTextRECT; }
    const IText& TextStyle() const { return mText; }

    // The keys in eleven submenus "C-2 - B-2" .. "C7 - B7" and "C8 - G8", the
    // current key ticked; each item's tag is its key.
    static IPopupMenu KeyMenu(int current);

protected:
    // A key chosen from the menu (under the lock): the control and its
    // parameter take it.
    void KeyChosen(int key);

    IRECT mTextRECT;
    IBitmap mBitmap;
    int mKey = -1;
    char mNoteName[kNoteNameLength] = {};
    IText mText;
};
