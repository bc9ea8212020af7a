// A tooltip: a small override-redirect window with one or more lines of text.
#pragma once

#include <string>

#include "framework/graphics/x11/X11Window.h"

class X11Tooltip : public X11Window {
public:
    // rootX, rootY: the pointer; the tip opens below and right of it.
    X11Tooltip(Display* display, const std::string& text, int rootX, int rootY);

protected:
    void Draw(IDrawContext& g) override;

private:
    static IRECT Geometry(Display* display, const std::string& text, int rootX, int rootY);

    std::string mText;
};
