// One line of text being edited in a text field: UTF-8 text, a caret and a
// selection running from an anchor to the caret (both in characters). Typing
// replaces the selection; Backspace and Delete remove it, or the character
// before or after the caret; the arrows, Home and End move the caret and,
// with Shift, stretch the selection; Ctrl+A selects all.
#pragma once

#include <cstddef>
#include <string>

class LineEdit {
public:
    enum class Key { kLeft, kRight, kHome, kEnd, kBackspace, kDelete, kSelectAll };

    // maxChars: the longest text accepted; a longer text is cut.
    explicit LineEdit(int maxChars = 255) : mMaxChars(maxChars > 0 ? static_cast<std::size_t>(maxChars) : 255) {}

    // The whole text, selected when `selected` (typing then replaces it),
    // else with the caret at its end.
    void SetText(const std::string& utf8, bool selected);
    void Type(const std::string& utf8);
    void Press(Key key, bool shift = false);

    const std::string& Text() const { return mText; }
    std::size_t Caret() const { return mCaret; }
    // The selection [SelectionStart, SelectionEnd); empty when they are equal.
    std::size_t SelectionStart() const { return mAnchor < mCaret ? mAnchor : mCaret; }
    std::size_t SelectionEnd() const { return mAnchor < mCaret ? mCaret : mAnchor; }
    bool HasSelection() const { return mAnchor != mCaret; }
    // Byte offset of a character position (for drawing).
    std::size_t Offset(std::size_t chars) const;

private:
    void Move(std::size_t to, bool shift);
    // Removes the selection; false when there was none.
    bool EraseSelection();

    std::string mText;
    std::size_t mCaret = 0;
    std::size_t mAnchor = 0;
    std::size_t mMaxChars;
};
