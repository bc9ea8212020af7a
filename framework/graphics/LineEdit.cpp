/*
 * Keeps the edited text as UTF-8 and the caret and anchor as character counts. It converts them to
 * byte offsets only where the string is cut, erased or inserted into. Every edit keeps the text
 * within mMaxChars characters. A cursor key moves the caret, and without Shift it moves the anchor
 * with it.
 */
#include "framework/graphics/LineEdit.h"

#include "framework/graphics/Fonts.h"

std::size_t LineEdit::Offset(std::size_t chars) const
{
    return gfx::Utf8Offset(mText, chars);
}

void LineEdit::SetText(const std::string& utf8, bool selected)
{
    mText = gfx::ToUtf8(utf8);
    // An over-long text is cut at a character boundary: five characters with a limit of three keep
    // the first three.
    if (gfx::Utf8Length(mText) > mMaxChars)
        mText.resize(Offset(mMaxChars));
    mCaret = gfx::Utf8Length(mText);
    mAnchor = selected ? 0 : mCaret;
}

bool LineEdit::EraseSelection()
{
    if (!HasSelection())
        return false;
    const std::size_t a = Offset(SelectionStart());
    mText.erase(a, Offset(SelectionEnd()) - a);
    mCaret = mAnchor = SelectionStart();
    return true;
}

void LineEdit::Type(const std::string& utf8)
{
    const std::string typed = gfx::ToUtf8(utf8);
    const std::size_t selected = SelectionEnd() - SelectionStart();
    // A typed text that would overflow, counted after the selection is removed, is dropped whole
    // rather than cut. With a limit of 5, text "abcd" and no selection, typing "xy" gives 4 - 0 +
    // 2 = 6, so nothing changes.
    if (gfx::Utf8Length(mText) - selected + gfx::Utf8Length(typed) > mMaxChars)
        return;
    EraseSelection();
    mText.insert(Offset(mCaret), typed);
    mCaret += gfx::Utf8Length(typed);
    mAnchor = mCaret;
}

void LineEdit::Move(std::size_t to, bool shift)
{
    mCaret = to;
    if (!shift)
        mAnchor = to;
}

void LineEdit::Press(Key key, bool shift)
{
    const std::size_t length = gfx::Utf8Length(mText);
    switch (key) {
    case Key::kLeft:
        // Without Shift a selection collapses to its start.
        Move(HasSelection() && !shift ? SelectionStart() : (mCaret > 0 ? mCaret - 1 : 0), shift);
        break;
    case Key::kRight:
        Move(HasSelection() && !shift ? SelectionEnd() : (mCaret < length ? mCaret + 1 : length), shift);
        break;
    case Key::kHome:
        Move(0, shift);
        break;
    case Key::kEnd:
        Move(length, shift);
        break;
    case Key::kBackspace:
        if (!EraseSelection() && mCaret > 0) {
            const std::size_t a = Offset(mCaret - 1);
            mText.erase(a, Offset(mCaret) - a);
            // The anchor follows the caret back, so no selection remains.
            mAnchor = --mCaret;
        }
        break;
    case Key::kDelete:
        if (!EraseSelection() && mCaret < length) {
            const std::size_t a = Offset(mCaret);
            // Delete leaves the caret and anchor where they were.
            mText.erase(a, Offset(mCaret + 1) - a);
        }
        break;
    case Key::kSelectAll:
        mAnchor = 0;
        mCaret = length;
        break;
    }
}
