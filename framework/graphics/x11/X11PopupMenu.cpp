/*
 * Shows a pop-up menu as a stack of Level windows, one for each open menu, with the top level at
 * index 0 and each submenu one index deeper. The constructor opens the top level and grabs the
 * pointer and the keyboard on it. HandleEvent maps each root point to a level and an item with
 * ItemAt. Pointing goes through Hover, which opens or closes submenus, and a release on an enabled
 * plain item goes through Choose. Choose records the path and calls Finish, which releases the
 * grabs; the level windows stay until the object is destroyed.
 */
#include "framework/graphics/x11/X11PopupMenu.h"

#include <algorithm>
#include <cmath>

#include <X11/keysym.h>

#include "framework/graphics/Fonts.h"
#include "framework/graphics/x11/XErrorTrap.h"

namespace {

// OpenLevel measures with this style and Draw draws with it, so the measured widths match the
// drawn text; titles switch both to bold.
const IText kItemText(13, IColor(255, 0, 0, 0), "Arial", IText::kStyleNormal, IText::kAlignNear);
// The check mark sits in the left column and the submenu arrow in the right one; OpenLevel adds
// both columns plus 8 to the widest text.
constexpr int kCheckColumn = 24;
constexpr int kArrowColumn = 22;
// A release this soon after opening ends the press that opened the menu.
constexpr auto kClickGrace = std::chrono::milliseconds(300);

} // namespace

// One open menu window. rootRect is its place in root coordinates, items holds each item's
// rectangle in window coordinates, and hover and openSubmenu are item indices, or -1 for none.
class X11PopupMenu::Level : public X11Window {
public:
    // Parent 0 makes this a child of the root window. Override-redirect keeps it out of the window
    // manager's hands, so it appears exactly at rootRect.
    Level(Display* display, const IPopupMenu* menu, const IRECT& rootRect, const std::vector<IRECT>& items)
        : X11Window(display, rootRect, Options{0, true, ButtonPressMask | ButtonReleaseMask | PointerMotionMask}),
          menu(menu), rootRect(rootRect), items(items)
    {
    }

    void Draw(IDrawContext& g) override
    {
        const IRECT all(0, 0, mWidth, mHeight);
        g.FillRect(IColor(255, 246, 246, 246), all);
        g.DrawRect(IColor(255, 110, 110, 110), all);
        for (int i = 0; i < menu->NItems(); ++i) {
            const IPopupMenu::Item& it = *menu->GetItem(i);
            const IRECT& r = items[i];
            if (it.IsSeparator()) {
                g.DrawLine(IColor(255, 190, 190, 190), r.L + 4, r.T + r.H() / 2, r.R - 5, r.T + r.H() / 2, false);
                continue;
            }
            // A disabled item is never highlighted under the pointer. A title is drawn in black
            // even when it is disabled.
            const bool lit = i == hover && it.Enabled();
            if (lit)
                g.FillRect(IColor(255, 52, 110, 200), r);
            IText style = kItemText;
            style.color = lit ? IColor(255, 255, 255, 255)
                              : (it.Enabled() || (it.flags & IPopupMenu::kTitle) ? IColor(255, 0, 0, 0)
                                                                                 : IColor(255, 150, 150, 150));
            if (it.flags & IPopupMenu::kTitle)
                style.style = IText::kStyleBold;
            g.DrawText(style, it.text, IRECT(r.L + kCheckColumn, r.T + 3, r.R - kArrowColumn, r.B));
            if (it.Checked()) {
                // The check is two strokes: down from (cx, cy) to (cx+3, cy+4), then up to (cx+9,
                // cy-4).
                const double cx = r.L + 8, cy = r.T + r.H() / 2.0;
                g.DrawLine(style.color, cx, cy, cx + 3, cy + 4);
                g.DrawLine(style.color, cx + 3, cy + 4, cx + 9, cy - 4);
            }
            if (it.submenu) {
                // The arrow is a filled right-pointing triangle, 5 px wide and 8 px tall, drawn
                // through cairo directly in the text's colour.
                cairo_t* cr = g.Cairo();
                const double ax = r.R - 14, ay = r.T + r.H() / 2.0;
                cairo_move_to(cr, ax, ay - 4);
                cairo_line_to(cr, ax + 5, ay);
                cairo_line_to(cr, ax, ay + 4);
                cairo_close_path(cr);
                cairo_set_source_rgba(cr, style.color.R / 255.0, style.color.G / 255.0, style.color.B / 255.0, 1.0);
                cairo_fill(cr);
            }
        }
    }

    // Returns the first item rectangle that contains the point, separators included, or -1 over
    // the border or the 2 px padding.
    int ItemAtLocal(int x, int y) const
    {
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (items[i].Contains(x, y))
                return i;
        return -1;
    }

    const IPopupMenu* menu;
    IRECT rootRect;
    std::vector<IRECT> items;
    int hover = -1;
    int openSubmenu = -1;
};

X11PopupMenu::X11PopupMenu(Display* display, const IPopupMenu& menu, const IRECT& anchor)
    : mDisplay(display), mMenu(menu), mOpened(std::chrono::steady_clock::now())
{
    XErrorTrap trap(display);
    OpenLevel(&mMenu, anchor, 0);
    // If the top window could not be created, the menu finishes at once without a choice and
    // without taking any grab.
    if (mLevels.empty() || !mLevels[0]->Valid()) {
        Finish();
        return;
    }
    // With owner_events False, all pointer events are reported to the top level, even over a
    // submenu. That is why HandleEvent works only with root coordinates.
    mGrabbed = XGrabPointer(display, mLevels[0]->Id(), False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                            GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    // For Escape; the host's own fields get the keyboard back at the close.
    mKeyboardGrabbed =
        XGrabKeyboard(display, mLevels[0]->Id(), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

// Releases the grabs if Finish has not already done so, then destroys every level window.
X11PopupMenu::~X11PopupMenu()
{
    XErrorTrap trap(mDisplay);
    ReleaseGrabs();
    mLevels.clear();
    XFlush(mDisplay);
}

// Safe to call twice, because the flags are cleared. It flushes only when it actually released a
// grab.
void X11PopupMenu::ReleaseGrabs()
{
    if (mGrabbed)
        XUngrabPointer(mDisplay, CurrentTime);
    if (mKeyboardGrabbed)
        XUngrabKeyboard(mDisplay, CurrentTime);
    if (mGrabbed || mKeyboardGrabbed)
        XFlush(mDisplay);
    mGrabbed = false;
    mKeyboardGrabbed = false;
}

// Items stack from y = 2. For example, an item, a separator and an item give rectangles at y
// 2..22, 22..30 and 30..50, and a height of 52. The width is at least 100; with 80.3 px as the
// widest text it becomes 81 + 24 + 22 + 8 = 135.
void X11PopupMenu::OpenLevel(const IPopupMenu* menu, const IRECT& anchor, int level)
{
    std::vector<IRECT> items;
    int width = 100;
    int y = 2;
    for (int i = 0; i < menu->NItems(); ++i) {
        const IPopupMenu::Item& it = *menu->GetItem(i);
        const int h = it.IsSeparator() ? kSeparatorHeight : kItemHeight;
        items.emplace_back(2, y, 0, y + h);
        y += h;
        if (!it.IsSeparator()) {
            IText style = kItemText;
            if (it.flags & IPopupMenu::kTitle)
                style.style = IText::kStyleBold;
            width = std::max(width, static_cast<int>(std::ceil(gfx::TextWidth(style, gfx::ToUtf8(it.text)))) +
                                        kCheckColumn + kArrowColumn + 8);
        }
    }
    // An empty menu still gets 8 px: y stays 2, and 2 + 2 = 4 is raised to 8.
    const int height = std::max(y + 2, 8);
    for (IRECT& r : items)
        r.R = width - 2;
    // The top level opens below its anchor (above it when there is no room
    // below); a submenu to the right of its item (left when there is none).
    const IRECT screen = x11::ScreenRect(mDisplay);
    // Hover passes the parent item's rectangle narrowed by 2 px, so a submenu overlaps its parent
    // by 2 px. On a 1920 px screen, a 150 px submenu with anchor.R 1850 would end at 2000, so it
    // moves to anchor.L - 150.
    int x = level == 0 ? anchor.L : anchor.R;
    int top = level == 0 ? anchor.B : anchor.T;
    if (x + width > screen.R)
        x = level == 0 ? screen.R - width : anchor.L - width;
    if (top + height > screen.B)
        top = (level == 0 && anchor.T - height >= 0) ? anchor.T - height : screen.B - height;
    // A menu wider or taller than the screen is clamped to start at the left or top edge.
    x = std::max(x, 0);
    top = std::max(top, 0);
    auto lv = std::make_unique<Level>(mDisplay, menu, IRECT(x, top, x + width, top + height), items);
    lv->Map();
    lv->Paint();
    mLevels.push_back(std::move(lv));
}

// Destroys every level deeper than the given one and clears that level's open submenu. With -1 it
// closes all levels.
void X11PopupMenu::CloseLevelsAfter(int level)
{
    while (static_cast<int>(mLevels.size()) > level + 1)
        mLevels.pop_back();
    if (level >= 0 && level < static_cast<int>(mLevels.size()))
        mLevels[level]->openSubmenu = -1;
}

bool X11PopupMenu::ItemAt(int rx, int ry, int* level, int* index) const
{
    // The search runs from the deepest level, so a submenu overlapping its parent wins. A point
    // over a level but not over an item returns true with index -1.
    for (int l = static_cast<int>(mLevels.size()) - 1; l >= 0; --l) {
        const Level& lv = *mLevels[l];
        if (lv.rootRect.Contains(rx, ry)) {
            *level = l;
            *index = lv.ItemAtLocal(rx - lv.rootRect.L, ry - lv.rootRect.T);
            return true;
        }
    }
    return false;
}

std::vector<IRECT> X11PopupMenu::LevelRects() const
{
    std::vector<IRECT> out;
    for (const auto& l : mLevels)
        out.push_back(l->rootRect);
    return out;
}

// Repaints only when the hover changes. Pointing again at the item whose submenu is already open
// keeps it open, and pointing at any other item closes the deeper levels.
void X11PopupMenu::Hover(int level, int index)
{
    Level& lv = *mLevels[level];
    if (lv.hover != index) {
        lv.hover = index;
        lv.Paint();
    }
    const IPopupMenu::Item* item = lv.menu->GetItem(index);
    if (item && item->submenu && item->Enabled()) {
        if (lv.openSubmenu == index)
            return;
        CloseLevelsAfter(level);
        lv.openSubmenu = index;
        const IRECT& r = lv.items[index];
        // The item's rectangle is converted to root coordinates and narrowed by 2 px on each side
        // to serve as the submenu's anchor.
        OpenLevel(item->submenu.get(),
                  IRECT(lv.rootRect.L + 2, lv.rootRect.T + r.T, lv.rootRect.R - 2, lv.rootRect.T + r.B), level + 1);
    } else if (index >= 0 && lv.openSubmenu >= 0) {
        CloseLevelsAfter(level);
    }
}

// The path lists each ancestor's open submenu index, then the chosen index. For example, item 1 of
// the submenu opened from top item 3 gives {3, 1}.
void X11PopupMenu::Choose(int level, int index)
{
    mResult.chosen = true;
    mResult.path.clear();
    for (int l = 0; l < level; ++l)
        mResult.path.push_back(mLevels[l]->openSubmenu);
    mResult.path.push_back(index);
    const IPopupMenu::Item* item = mLevels[level]->menu->GetItem(index);
    mResult.tag = item->tag;
    mResult.text = item->text;
    Finish();
}

// Only the grabs go here. The windows stay mapped until the object is destroyed.
void X11PopupMenu::Finish()
{
    mFinished = true;
    XErrorTrap trap(mDisplay);
    ReleaseGrabs();
}

bool X11PopupMenu::HandleEvent(const XEvent& ev)
{
    // Once finished, the menu claims no event at all.
    if (mFinished)
        return false;
    // Only Expose is passed to the level windows; each one recopies its own buffer.
    for (auto& l : mLevels)
        if (ev.type == Expose && l->HandleEvent(ev))
            return true;
    int level = -1;
    int index = -1;
    switch (ev.type) {
    case MotionNotify:
        // Motion outside every level, or over padding, leaves the hover as it was.
        if (ItemAt(ev.xmotion.x_root, ev.xmotion.y_root, &level, &index) && index >= 0)
            Hover(level, index);
        return true;
    case ButtonPress:
        // Buttons above 3, the X scroll-wheel buttons, are swallowed without any effect.
        if (ev.xbutton.button > 3)
            return true;
        // A press outside every level closes the menu without a choice. The event is taken, so it
        // acts nowhere else.
        if (!ItemAt(ev.xbutton.x_root, ev.xbutton.y_root, &level, &index)) {
            Finish();
            return true;
        }
        // Once a press has landed inside, any later release may choose. Before that, a release
        // counts only after kClickGrace. Opened at t = 0, a release at 120 ms is ignored, and one
        // at 400 ms chooses.
        mPressedInside = true;
        if (index >= 0)
            Hover(level, index);
        return true;
    case ButtonRelease:
        if (ev.xbutton.button > 3)
            return true;
        if (ItemAt(ev.xbutton.x_root, ev.xbutton.y_root, &level, &index) && index >= 0 &&
            (mPressedInside || std::chrono::steady_clock::now() - mOpened > kClickGrace)) {
            const IPopupMenu::Item* item = mLevels[level]->menu->GetItem(index);
            // A release on a disabled item or on an item with a submenu leaves the menu open.
            if (item && item->Enabled() && !item->submenu)
                Choose(level, index);
        }
        return true;
    case KeyPress:
        // Index 0 gives the unshifted keysym, so Escape is recognised whatever modifiers are held.
        if (XLookupKeysym(const_cast<XKeyEvent*>(&ev.xkey), 0) == XK_Escape)
            Finish();
        return true;
    // Crossing events and key releases are taken while the menu is open, so they reach nothing
    // else.
    case EnterNotify:
    case LeaveNotify:
    case KeyRelease:
        return true;
    default:
        return false;
    }
}
