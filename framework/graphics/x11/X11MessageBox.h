// A message box: a managed top-level window with a title, the text and OK or
// Yes and No buttons. Escape, the window manager's close and a lost window
// answer No (a Yes/No box) or Ok; Return presses the first button.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/x11/X11Window.h"
#include "platform/MessageUi.h"

class X11MessageBox : public X11Window {
public:
    // over: a window to centre on and to be transient for (the host's top level).
    X11MessageBox(Display* display, const std::string& text, const std::string& title, platform::MessageType type,
                  Window over);

    bool HandleEvent(const XEvent& ev) override;
    // The answer once the box is done.
    const std::optional<platform::MessageButton>& Answer() const { return mAnswer; }
    // Button rectangles in window coordinates (for tests).
    IRECT ButtonRect(int i) const { return mButtons[i].rect; }
    int NButtons() const { return static_cast<int>(mButtons.size()); }

protected:
    void Draw(IDrawContext& g) override;

private:
    struct Button {
        const char* label;
        platform::MessageButton answer;
        IRECT rect;
    };

    static IRECT Geometry(Display* display, const std::string& text, platform::MessageType type, Window over);
    void Close();
    int ButtonAt(int x, int y) const;

    std::string mText;
    platform::MessageType mType;
    std::vector<Button> mButtons;
    int mPressed = -1;
    Atom mDeleteAtom;
    std::optional<platform::MessageButton> mAnswer;
};
