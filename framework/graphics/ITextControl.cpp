/*
 * Holds a label's style and text and draws the text in the control's rectangle. A plug-in thread
 * leaves new text in a mutex-guarded slot and raises an atomic flag. The editor thread takes the
 * text in TakeDrawState or GetText and redraws only when it changed.
 */
#include "framework/graphics/ITextControl.h"

ITextControl::ITextControl(IPlugBase* plug, const IRECT& rect, const IText& style, const std::string& text)
    : IControl(plug, rect, -1), mStyle(style), mText(text)
{
}

void ITextControl::SetTextFromPlug(const std::string& text)
{
    {
        std::lock_guard lock(mPendingMutex);
        mPendingText = text;
    }
    // The flag is raised after the slot is written and unlocked, so a reader that sees it finds
    // the new text.
    mTextPending.store(true, std::memory_order_release);
    MarkDirty();
}

void ITextControl::TakePendingText()
{
    if (!mTextPending.exchange(false, std::memory_order_acquire))
        return;
    std::lock_guard lock(mPendingMutex);
    if (mText != mPendingText) {
        mText = mPendingText;
        Redraw();
    }
}

const std::string& ITextControl::GetText()
{
    TakePendingText();
    return mText;
}

void ITextControl::SetText(const std::string& text)
{
    if (mText != text) {
        mText = text;
        Redraw();
    }
}

void ITextControl::TakeDrawState()
{
    TakePendingText();
}

void ITextControl::Draw(IDrawContext& g)
{
    g.DrawText(mStyle, mText, mRECT);
}
