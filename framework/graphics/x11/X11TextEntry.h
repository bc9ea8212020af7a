// A one-line text entry over a rectangle of the editor, in a child window of
// the editor's window. It holds the keyboard focus while it is open and gives
// it back when it closes. Return commits, Escape cancels; the text starts
// selected, so typing replaces it, and edits and scrolls as any text field
// (LineEdit, LineEditView).
#pragma once

#include <optional>
#include <string>

#include "framework/graphics/IText.h"
#include "framework/graphics/LineEdit.h"
#include "framework/graphics/LineEditView.h"
#include "framework/graphics/x11/X11KeyText.h"
#include "framework/graphics/x11/X11Window.h"

class X11TextEntry : public X11Window {
public:
    X11TextEntry(Display* display, Window editor, Visual* visual, int depth, const IRECT& where, const IText& style,
                 const std::string& text, int maxChars);
    ~X11TextEntry() override;

    bool HandleEvent(const XEvent& ev) override;
    void Commit() { mDone = true; }
    void Cancel()
    {
        mDone = true;
        mCancelled = true;
    }
    bool Done() const { return mDone; }
    // The committed text; none when cancelled.
    std::optional<std::string> Result() const;
    const std::string& Text() const { return mLine.Text(); }
    const LineEdit& Line() const { return mLine; }
    const LineEditView& View() const { return mView; }
    IRECT TextRect() const; // where the line is drawn, inside the frame

protected:
    void Draw(IDrawContext& g) override;

private:
    IText mStyle;
    LineEdit mLine;
    x11::KeyText mKeys;
    LineEditView mView;
    bool mDone = false;
    bool mCancelled = false;
    Window mPreviousFocus = 0;
    int mPreviousRevert = 0;
};
