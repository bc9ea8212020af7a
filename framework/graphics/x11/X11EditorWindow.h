// The editor's window on Linux hosts: a child of the host's window on a
// display connection of the editor's own. It copies the editor's back buffer
// to the screen, turns pointer events into the editor's mouse calls (double
// clicks and wheel notches included) and hosts the dialogs and tooltips.
// Everything runs on the editor's thread from the host's idle calls.
#pragma once

#include <memory>

#include <X11/Xlib.h>

#include "framework/graphics/IGraphicsWindow.h"
#include "framework/graphics/x11/X11Tooltip.h"
#include "framework/graphics/x11/X11UserDialogs.h"
#include "framework/graphics/x11/XIOErrorGuard.h"
#include "framework/graphics/x11/XImageBlitter.h"

class IGraphics;

class X11EditorWindow : public IGraphicsWindow {
public:
    static constexpr unsigned kDoubleClickMs = 400;
    static constexpr int kDoubleClickSlop = 4;

    // Null when the display cannot be opened or the parent is not a window.
    static std::unique_ptr<X11EditorWindow> Create(IGraphics& graphics, Window parent);
    ~X11EditorWindow() override;

    void ProcessEvents() override;
    void Blit(const std::vector<IRECT>& rects) override;
    IUserDialogs& Dialogs() override { return *mDialogs; }
    void ShowTooltip(const std::string& text, int x, int y) override;
    void HideTooltip() override;
    void WaitForEvents(int ms) override;

    Display* GetDisplay() const { return mDisplay; }
    Window Id() const { return mWindow; }
    X11UserDialogs& X11Dialogs() { return *mDialogs; }
    X11Tooltip* Tooltip() const { return mTooltip.get(); }
    // The connection failed or the window went away with its parent.
    bool Broken() const { return mBroken || mGone; }

private:
    X11EditorWindow(IGraphics& graphics, Display* display);
    bool Init(Window parent);
    void HandleEditorEvent(XEvent& ev);
    static void OnIOError(Display* display, void* self);

    IGraphics& mGraphics;
    Display* mDisplay;
    XIOErrorGuard mIOGuard;
    Window mParent = 0;
    Window mWindow = 0;
    Visual* mVisual = nullptr;
    int mDepth = 0;
    GC mGC = nullptr;
    std::unique_ptr<XImageBlitter> mBlitter;
    std::unique_ptr<X11UserDialogs> mDialogs;
    std::unique_ptr<X11Tooltip> mTooltip;
    bool mBroken = false;
    bool mGone = false;
    IRECT mExposed;
    unsigned mLastButton = 0;
    Time mLastPressTime = 0;
    int mLastPressX = 0;
    int mLastPressY = 0;
};
