// The window an open editor shows itself in, as the editor object sees it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IRECT.h"
#include "framework/graphics/IUserDialogs.h"

class IGraphics;

class IGraphicsWindow {
public:
    virtual ~IGraphicsWindow() = default;
    // Reads the window's pending events and hands them to the editor.
    virtual void ProcessEvents() = 0;
    // Copies these parts of the editor's back buffer to the screen.
    virtual void Blit(const std::vector<IRECT>& rects) = 0;
    virtual IUserDialogs& Dialogs() = 0;
    // x, y: editor coordinates of the pointer.
    virtual void ShowTooltip(const std::string& text, int x, int y) = 0;
    virtual void HideTooltip() = 0;
    // Waits up to ms milliseconds for the window's next event.
    virtual void WaitForEvents(int ms) = 0;
};

namespace gfx {

// An editor window made as a child of the host's window (an X11 window id),
// on a display connection of its own; null when none can be made.
std::unique_ptr<IGraphicsWindow> CreateEditorWindow(IGraphics& graphics, void* parent);

} // namespace gfx
