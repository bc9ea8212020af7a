// A host side for editor window tests: its own display connection, a
// top-level window the editor opens in, XTest pointer and key input and
// screenshots. Tests skip when no display can be opened.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "framework/graphics/IGraphics.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tv::test {

class XTestHost {
public:
    explicit XTestHost(int width = 1280, int height = 650, int x = 0, int y = 0)
    {
        // A loaded server may turn a connection away for a moment.
        for (int attempt = 0; attempt < 20 && !display; ++attempt) {
            display = XOpenDisplay(nullptr);
            if (!display && std::getenv("DISPLAY"))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            else
                break;
        }
        if (!display)
            return;
        int ev = 0, err = 0, major = 0, minor = 0;
        xtest = XTestQueryExtension(display, &ev, &err, &major, &minor);
        const int s = DefaultScreen(display);
        XSetWindowAttributes a{};
        a.override_redirect = True; // placed where asked, window manager or not
        a.background_pixel = BlackPixel(display, s);
        a.event_mask = StructureNotifyMask;
        parent = XCreateWindow(display, RootWindow(display, s), x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        XMapRaised(display, parent);
        XSync(display, False);
        originX = x;
        originY = y;
    }
    ~XTestHost()
    {
        if (!display)
            return;
        for (KeyCode code : spareCodes) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display, code, 1, &none, 1);
        }
        if (layout) {
            SetLayout(kServerLayout);
            if (layout)
                XkbFreeKeyboard(layout, 0, True);
        }
        if (parent)
            XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    bool Ok() const { return display && xtest; }
    void* ParentHandle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)); }

    // Pointer and keys, at editor coordinates (the editor fills the parent).
    void Move(int x, int y)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), originX + x, originY + y, 0);
        XSync(display, False);
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(display, button, down ? True : False, 0);
        XSync(display, False);
    }
    void Click(int x, int y, unsigned button = 1)
    {
        Move(x, y);
        Button(button, true);
        Button(button, false);
    }
    // The key of a symbol; one the keyboard lacks (a letter like "ä") is
    // given a spare key while the host lives. Map such symbols before the
    // editor opens: clients read the keyboard map once.
    KeyCode KeyOf(KeySym sym)
    {
        if (const KeyCode code = XKeysymToKeycode(display, sym))
            return code;
        int first = 0, last = 0, per = 0;
        XDisplayKeycodes(display, &first, &last);
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per);
        KeyCode spare = 0;
        for (int c = last; c >= first && !spare && map; --c) {
            bool empty = true;
            for (int k = 0; k < per; ++k)
                empty = empty && map[(c - first) * per + k] == NoSymbol;
            if (empty)
                spare = static_cast<KeyCode>(c);
        }
        if (map)
            XFree(map);
        if (spare) {
            XChangeKeyboardMapping(display, spare, 1, &sym, 1);
            XSync(display, False);
            spareCodes.push_back(spare);
        }
        return spare;
    }
    void Key(KeySym sym, bool shift = false, bool control = false)
    {
        const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
        const KeyCode controlCode = XKeysymToKeycode(display, XK_Control_L);
        const KeyCode code = KeyOf(sym);
        if (shift)
            XTestFakeKeyEvent(display, shiftCode, True, 0);
        if (control)
            XTestFakeKeyEvent(display, controlCode, True, 0);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        if (control)
            XTestFakeKeyEvent(display, controlCode, False, 0);
        if (shift)
            XTestFakeKeyEvent(display, shiftCode, False, 0);
        XSync(display, False);
    }
    // Loads a keyboard layout into the server, as setxkbmap does (symbols
    // such as "pc+de"); the host's end loads the server's own again. Clients
    // are told by a MappingNotify.
    bool SetLayout(const char* symbols)
    {
        XkbComponentNamesRec names{};
        names.keycodes = const_cast<char*>("evdev+aliases(qwerty)");
        names.types = const_cast<char*>("complete");
        names.compat = const_cast<char*>("complete");
        names.symbols = const_cast<char*>(symbols);
        const unsigned parts = XkbGBN_AllComponentsMask & ~XkbGBN_GeometryMask;
        if (layout)
            XkbFreeKeyboard(layout, 0, True);
        layout = XkbGetKeyboardByName(display, XkbUseCoreKbd, &names, parts, parts, True);
        XSync(display, False);
        return layout != nullptr;
    }
    // Presses the key of a symbol of the loaded layout's first group, with
    // Shift for its second level; false when the layout has no such key.
    bool Press(KeySym sym)
    {
        if (!layout)
            return false;
        for (int code = layout->min_key_code; code <= layout->max_key_code; ++code) {
            const auto k = static_cast<KeyCode>(code);
            if (XkbKeyNumGroups(layout, k) < 1)
                continue;
            for (int level = 0; level < 2 && level < XkbKeyGroupWidth(layout, k, 0); ++level)
                if (XkbKeySymEntry(layout, k, level, 0) == sym) {
                    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
                    if (level == 1)
                        XTestFakeKeyEvent(display, shift, True, 0);
                    XTestFakeKeyEvent(display, k, True, 0);
                    XTestFakeKeyEvent(display, k, False, 0);
                    if (level == 1)
                        XTestFakeKeyEvent(display, shift, False, 0);
                    XSync(display, False);
                    return true;
                }
        }
        return false;
    }
    void Type(const std::string& text)
    {
        for (char c : text) {
            if (c == ' ')
                Key(XK_space);
            else if (c == '.')
                Key(XK_period);
            else if (c >= 'A' && c <= 'Z')
                Key(static_cast<KeySym>(c - 'A' + 'a'), true);
            else
                Key(static_cast<KeySym>(c));
        }
    }

    // The window's pixels as 0xRRGGBB.
    std::vector<std::uint32_t> Screenshot(Window w, int width, int height)
    {
        std::vector<std::uint32_t> out;
        XImage* img = XGetImage(display, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                AllPlanes, ZPixmap);
        if (!img)
            return out;
        out.reserve(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                out.push_back(static_cast<std::uint32_t>(((p & img->red_mask) >> 16 << 16) |
                                                         ((p & img->green_mask) >> 8 << 8) | (p & img->blue_mask)));
            }
        XDestroyImage(img);
        return out;
    }
    int Depth() const { return DefaultDepth(display, DefaultScreen(display)); }
    unsigned Children(Window w)
    {
        Window root = 0, par = 0, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(display, w, &root, &par, &kids, &n);
        if (kids)
            XFree(kids);
        return n;
    }

    Display* display = nullptr;
    Window parent = 0;
    bool xtest = false;
    int originX = 0;
    int originY = 0;
    std::vector<KeyCode> spareCodes;
    XkbDescPtr layout = nullptr;                                      // the one SetLayout loaded
    static constexpr const char* kServerLayout = "pc+us+inet(evdev)"; // Xvfb's own
};

// Runs the editors' idle calls until the condition holds or time runs out.
inline bool PumpUntil(std::vector<IGraphics*> editors, const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        for (IGraphics* g : editors)
            g->Idle();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

inline bool PumpUntil(IGraphics& g, const std::function<bool()>& done, int ms = 3000)
{
    return PumpUntil(std::vector<IGraphics*>{&g}, done, ms);
}

inline void PumpFor(IGraphics& g, int ms)
{
    PumpUntil(
        g, [] { return false; }, ms);
}

} // namespace tv::test

#define TV_REQUIRE_DISPLAY(host)                                                                                       \
    do {                                                                                                               \
        if (!(host).Ok())                                                                                              \
            GTEST_SKIP() << "no X display with XTest (run the x11 tests under xvfb-run)";                              \
    } while (0)
