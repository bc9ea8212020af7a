// The text that key symbols type, without a display: letters of the legacy
// and the Unicode symbol tables, dead-key sequences, and keys that type
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/x11/X11KeyText.h"

#include <X11/keysym.h>

namespace {

struct Case {
    const char* what;
    std::vector<KeySym> keys;
    std::string typed;     // all the keys typed
    bool lastTaken = true; // the last key typed or went into a sequence
};

TEST(KeyText, KeysTypeTheirLettersAndSequencesTheirComposedLetter)
{
    const Case cases[] = {
        {"Latin-1", {XK_G, XK_odiaeresis, XK_ssharp}, "G\xC3\xB6\xC3\x9F"},
        {"Greek and Cyrillic tables", {XK_Greek_lamda, XK_Cyrillic_io}, "\xCE\xBB\xD1\x91"},
        {"a Unicode symbol (U+4E2D)", {0x1004E2D}, "\xE4\xB8\xAD"},
        {"the euro sign", {XK_EuroSign}, "\xE2\x82\xAC"},
        {"keypad digit", {XK_KP_7}, "7"},
        {"dead acute and e", {XK_dead_acute, XK_e}, "\xC3\xA9"},
        {"dead acute and Greek capital eta", {XK_dead_acute, XK_Greek_ETA}, "\xCE\x89"},
        {"Shift inside a sequence", {XK_dead_acute, XK_Shift_L, XK_E}, "\xC3\x89"},
        {"a dead key begins a sequence", {XK_dead_circumflex}, ""},
        {"a key that fits no sequence ends it, typing nothing", {XK_dead_acute, XK_Greek_chi, XK_a}, "a"},
        {"Tab", {XK_Tab}, "", false},
        {"a modifier alone", {XK_Shift_L}, "", false},
        {"a function key", {XK_F5}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x11::KeyText keys;
        std::string typed;
        bool taken = false;
        for (KeySym sym : c.keys) {
            const x11::KeyText::Typed t = keys.Press(sym);
            typed += t.utf8;
            taken = t.taken;
        }
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(taken, c.lastTaken);
    }
}

TEST(KeyText, AResetDropsASequenceBegun)
{
    x11::KeyText keys;
    keys.Press(XK_dead_acute);
    keys.Reset();
    EXPECT_EQ(keys.Press(XK_e).utf8, "e");
}

} // namespace
