/*
 * Shows a MIDI key as a note name and lets the user pick another key from a popup. The shown key
 * is kept in mKey and mNoteName. TakeDrawState copies it from the bound parameter before paints,
 * while SetKey and KeyChosen set it from code or from the menu. ShowKeyMenu builds KeyMenu around
 * the current key, and its callback takes the plug-in lock before KeyChosen updates the control
 * and sends the edit. Subclasses may replace ShowKeyMenu and UpdateLabel.
 */
#include "editor/controls/IWMKeyControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/controls/ButtonText.h"
#include "framework/graphics/IGraphics.h"

namespace {

// A parameter's plain value as a key; anything that is not a number is none.
int KeyOf(double value)
{
    // The negated test also rejects NaN, which compares false both ways; values in range truncate
    // toward zero, so 60.9 gives key 60.
    if (!(value > -1000.0 && value < 1000.0))
        return -1;
    return static_cast<int>(value);
}

} // namespace

IWMKeyControl::IWMKeyControl(IPlugBase* plug, int x, int y, int paramIdx)
    : IControl(plug, IRECT(x, y, x + 32, y + 12), paramIdx)
{
    SetTextStyle();
    FormatNoteName(mNoteName, sizeof(mNoteName), mKey);
}

IWMKeyControl::IWMKeyControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap)
    : IControl(plug, IRECT(x, y, x + bitmap.W, y + bitmap.H / 2), paramIdx), mBitmap(bitmap)
{
    SetTextStyle();
    mTextRECT.T += 4;
    FormatNoteName(mNoteName, sizeof(mNoteName), mKey);
}

void IWMKeyControl::SetTextStyle()
{
    mTextRECT = mRECT;
    mText = IText(12, IColor(192, 255, 255, 255));
    mText.fit = true;
    mText.valign = IText::kVAlignMiddle;
    mDisablePrompt = false;
    mDblAsSingleClick = true;
}

void IWMKeyControl::SetKey(int key)
{
    const bool changed = key != mKey;
    mKey = key;
    FormatNoteName(mNoteName, sizeof(mNoteName), key);
    UpdateLabel();
    // Only a change asks for a paint: a window whose paints set the key again
    // would never become clean.
    if (changed)
        Redraw();
}

void IWMKeyControl::UpdateLabel()
{
    char tip[32];
    std::snprintf(tip, sizeof(tip), "Key %s", mNoteName);
    SetTooltip(tip);
}

void IWMKeyControl::TakeDrawState()
{
    // The drone control's key comes only from SetKey; following a parameter here would replace it
    // at every paint.
    if (mParamIdx == kDroneControlId)
        return;
    // Follow the parameter, which the host or a program change may move.
    const IParameter* p = GetParam();
    const int key = p ? KeyOf(p->Value()) : -1;
    // Only a different key reformats the name and tooltip, so repeated paints with an unchanged
    // parameter do no text work.
    if (key != mKey) {
        mKey = key;
        FormatNoteName(mNoteName, sizeof(mNoteName), key);
        UpdateLabel();
    }
}

void IWMKeyControl::Draw(IDrawContext& g)
{
    if (!mBitmap.Empty())
        g.DrawBitmap(mBitmap, mRECT, mKey >= 0 ? 2 : 1, mBlendWeight);
    // An empty note name draws only the button frame, or nothing at all when there is no bitmap.
    if (mNoteName[0])
        g.DrawText(mText, mNoteName, mBitmap.Empty() ? mTextRECT : editor::ButtonTextRect(mTextRECT));
}

void IWMKeyControl::OnMouseDown(int, int, const IMouseMod&)
{
    ShowKeyMenu();
}

IPopupMenu IWMKeyControl::KeyMenu(int current)
{
    IPopupMenu menu;
    for (int group = 0; group < kOctaveGroups; ++group) {
        const int first = 12 * group;
        // The last group is cut at 127: group 10 holds keys 120 to 127, and every other group
        // holds twelve keys.
        const int last = std::min(first + 11, 127);
        char lo[kNoteNameLength], hi[kNoteNameLength], title[32];
        FormatNoteName(lo, sizeof(lo), first);
        FormatNoteName(hi, sizeof(hi), last);
        std::snprintf(title, sizeof(title), "%s - %s", lo, hi);
        auto sub = std::make_shared<IPopupMenu>();
        for (int key = first; key <= last; ++key) {
            char name[kNoteNameLength];
            FormatNoteName(name, sizeof(name), key);
            sub->AddItem(name, key == current ? IPopupMenu::kChecked : IPopupMenu::kNoFlags, key);
        }
        menu.AddSubmenu(title, sub);
    }
    return menu;
}

void IWMKeyControl::ShowKeyMenu()
{
    if (!GetGUI())
        return;
    GetGUI()->PopupMenu(this, KeyMenu(mKey), mRECT, [this](const IPopupMenuResult& r) {
        // Only an answer tagged 0 to 127 is acted on, since each key item's tag is its key.
        if (!r.chosen || r.tag < 0 || r.tag > 127)
            return;
        // The answer arrives after the menu has closed, so the lock is taken here and AcceptsInput
        // is checked again before anything changes.
        IMutexLock lock(mPlug->Mutex());
        if (AcceptsInput())
            KeyChosen(r.tag);
    });
}

void IWMKeyControl::KeyChosen(int key)
{
    SetKey(key);
    IParameter* p = GetParam();
    if (!p)
        return;
    // The key is clamped into the parameter's range before normalizing. Picking 127 on a parameter
    // whose maximum is 108 stores 108, and the control shows 127 until the next TakeDrawState
    // reads 108 back.
    const double plain = std::clamp(static_cast<double>(key), p->GetMin(), p->GetMax());
    mValue = p->ParamNormalized(plain);
    SendUserEdit();
    // An extra parameter is never sent by the kit: send it here.
    if (mParamIdx < 0)
        mPlug->SetParamFromEditor(mParamIdx, mValue);
}
