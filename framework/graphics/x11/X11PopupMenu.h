// A pop-up menu with submenus as override-redirect windows. The pointer and
// the keyboard are grabbed while it is open, and let go as soon as it
// finishes: a click outside or Escape closes it without a choice (the click
// goes nowhere else; the next one acts normally), a release on an enabled
// item chooses it (not the release of the press that opened the menu),
// pointing at an item with a submenu opens that submenu.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/x11/X11Window.h"

class X11PopupMenu {
public:
    // anchor: the control's rectangle in root coordinates; the menu opens
    // below it (above when there is no room below).
    X11PopupMenu(Display* display, const IPopupMenu& menu, const IRECT& anchor);
    ~X11PopupMenu();
    X11PopupMenu(const X11PopupMenu&) = delete;
    X11PopupMenu& operator=(const X11PopupMenu&) = delete;

    // Takes every pointer event of the connection while the menu is open,
    // and the events of its own windows.
    bool HandleEvent(const XEvent& ev);
    bool Finished() const { return mFinished; }
    const IPopupMenuResult& Result() const { return mResult; }
    // Root rectangles of the open levels, top level first (for tests).
    std::vector<IRECT> LevelRects() const;
    // The item at a root point: level and index, false when none.
    bool ItemAt(int rx, int ry, int* level, int* index) const;

    static constexpr int kItemHeight = 20;
    static constexpr int kSeparatorHeight = 8;

private:
    class Level;

    // anchor: the control (top level) or the parent item (submenus), root
    // coordinates.
    void OpenLevel(const IPopupMenu* menu, const IRECT& anchor, int level);
    void CloseLevelsAfter(int level);
    void Hover(int level, int index);
    void Choose(int level, int index);
    void Finish();
    void ReleaseGrabs();

    Display* mDisplay;
    IPopupMenu mMenu;
    std::vector<std::unique_ptr<Level>> mLevels;
    IPopupMenuResult mResult;
    bool mFinished = false;
    bool mGrabbed = false;
    bool mKeyboardGrabbed = false;
    bool mPressedInside = false;
    std::chrono::steady_clock::time_point mOpened;
};
