/*
 * Handles the base control's value flow in both directions. User changes leave through
 * SendUserEdit, which wraps SetDirty(true) in BeginEdit/EndEdit unless a gesture already began an
 * edit. Plug-in values arrive through an atomic pending slot that ApplyPendingValue passes to
 * ValueFromPlug on the editor thread. PromptUserInput opens either a menu of display texts or a
 * text entry, and their answers return through the menu callback and TextFromTextEntry.
 */
#include "framework/graphics/IControl.h"

#include <cmath>

#include "platform/Text.h"
#include "framework/graphics/IGraphics.h"

IControl::IControl(IPlugBase* plug, const IRECT& rect, int paramIdx)
    : mPlug(plug), mRECT(rect), mTargetRECT(rect), mParamIdx(paramIdx)
{
}

IControl::~IControl()
{
    if (mGraphics)
        mGraphics->ControlDestroyed(this);
}

void IControl::Draw(IDrawContext&) {}
void IControl::OnMouseDown(int, int, const IMouseMod&) {}
void IControl::OnMouseUp(int, int, const IMouseMod&) {}
void IControl::OnMouseDrag(int, int, int, int, const IMouseMod&) {}
void IControl::OnMouseWheel(int, int, const IMouseMod&, int) {}
void IControl::OnMouseOver(int, int, const IMouseMod&) {}
void IControl::OnMouseOut() {}

void IControl::OnMouseDblClick(int, int, const IMouseMod&)
{
    // A default below 0 means none; ValueFromPlug sets it from the first value pushed.
    if (mDefaultValue >= 0.0) {
        mValue = mDefaultValue;
        SendUserEdit();
    }
}

IParameter* IControl::GetParam() const
{
    return mPlug ? mPlug->GetParamEx(mParamIdx) : nullptr;
}

void IControl::SetDirty(bool pushParamToPlug)
{
    // The value is clamped before it is stored or pushed, so 1.3 becomes 1.0 and -0.2 becomes 0.0.
    mValue = Clamp01(mValue);
    mDirty.store(true, std::memory_order_relaxed);
    // Every bound index of 0 or more, the plug-in's own beyond the host's
    // parameters included; negative ids send nothing.
    if (pushParamToPlug && mParamIdx >= 0 && mPlug)
        mPlug->SetParamFromEditor(mParamIdx, mValue);
}

void IControl::SetValueFromUserInput(double value)
{
    // An exactly equal value sends no edit and does not mark the control dirty.
    if (mValue != value) {
        mValue = value;
        SendUserEdit();
    }
}

bool IControl::BeginEdit()
{
    if (mEditing)
        return false;
    mEditing = true;
    if (mParamIdx >= 0 && mPlug)
        mPlug->BeginInformHostOfParamChange(mParamIdx);
    return true;
}

void IControl::EndEdit()
{
    if (!mEditing)
        return;
    mEditing = false;
    if (mParamIdx >= 0 && mPlug)
        mPlug->EndInformHostOfParamChange(mParamIdx);
}

void IControl::SendUserEdit()
{
    // Inside a drag, BeginEdit returns false, so this change joins that gesture and the release
    // ends it. Otherwise the change is a gesture of its own.
    const bool began = BeginEdit();
    SetDirty(true);
    if (began)
        EndEdit();
}

void IControl::SetValueFromPlug(double value)
{
    // The value is stored before the flag is released, so the acquire exchange in
    // ApplyPendingValue sees it. When several calls come before a paint, only the last value is
    // applied.
    mPendingValue.store(Clamp01(value), std::memory_order_relaxed);
    mPendingFromPlug.store(true, std::memory_order_release);
}

bool IControl::ApplyPendingValue()
{
    if (!mPendingFromPlug.exchange(false, std::memory_order_acquire))
        return false;
    ValueFromPlug(mPendingValue.load(std::memory_order_relaxed));
    return true;
}

void IControl::ValueFromPlug(double value)
{
    // The first value becomes the default when none was set. It is applied and redrawn even if it
    // equals mValue.
    if (mDefaultValue < 0.0) {
        mDefaultValue = value;
        mValue = value;
        SetDirty(false);
    } else if (mValue != value) {
        mValue = value;
        SetDirty(false);
    }
}

void IControl::Hide(bool hide)
{
    if (mHide != hide) {
        mHide = hide;
        mDirty.store(true, std::memory_order_relaxed);
    }
}

bool IControl::AcceptsInput() const
{
    return mGraphics && mGraphics->AcceptsInput(*this);
}

void IControl::PromptUserInput()
{
    IParameter* p = GetParam();
    if (!p || mDisablePrompt || !mGraphics)
        return;
    if (p->NDisplayTexts() > 0) {
        char current[IParameter::kDisplayBufferLength] = {};
        p->ParamDisplayText(p->Value(), false, current, true);
        IPopupMenu menu;
        for (int i = 0; i < p->NDisplayTexts(); ++i) {
            const char* t = p->GetDisplayTextAtIdx(i);
            const std::string item = t ? t : "";
            menu.AddItem(item, item == current ? IPopupMenu::kChecked : IPopupMenu::kNoFlags);
        }
        // The answer may come after the menu closes, so the callback takes the plug-in lock, looks
        // the parameter up again instead of using p, and checks AcceptsInput. The chosen item's
        // index, r.path[0], is turned into a plain value by GetDisplayTextAtIdx.
        mGraphics->PopupMenu(this, menu, mRECT, [this](const IPopupMenuResult& r) {
            if (!r.chosen || r.path.empty())
                return;
            IMutexLock lock(mPlug->Mutex());
            IParameter* param = GetParam();
            int value = 0;
            if (!AcceptsInput() || !param || !param->GetDisplayTextAtIdx(r.path[0], &value))
                return;
            mValue = param->ParamNormalized(value);
            SendUserEdit();
        });
        return;
    }
    char current[IParameter::kDisplayBufferLength] = {};
    p->ParamDisplayText(p->Value(), false, current, false);
    IText style(12, IColor(255, 0, 0, 0));
    // The entry opens with the current display text, and its commit returns through
    // TextFromTextEntry.
    mGraphics->CreateTextEntry(this, style, mRECT, current, 31);
}

void IControl::TextFromTextEntry(const std::string& entered)
{
    IParameter* p = GetParam();
    double plain = 0.0;
    // Text that does not parse changes nothing. A parsed number is taken as a plain parameter
    // value and normalised.
    if (!p || !text::ParseDouble(entered.c_str(), &plain))
        return;
    mValue = p->ParamNormalized(plain);
    SendUserEdit();
}
