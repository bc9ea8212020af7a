// The text fields' line: typing over a selection, the editing keys with and
// without Shift, Ctrl+A, the length limit and characters of several bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/LineEdit.h"

namespace {

using K = LineEdit::Key;

// Runs a script of steps: "t:text" types, the letters L R H E (arrows, Home,
// End), B D (Backspace, Delete) and A (Ctrl+A) press keys, "+" before a
// letter holds Shift.
void Edit(LineEdit& line, const std::vector<std::string>& steps)
{
    for (const std::string& s : steps) {
        if (s.rfind("t:", 0) == 0) {
            line.Type(s.substr(2));
            continue;
        }
        const bool shift = s[0] == '+';
        const char k = s[shift ? 1 : 0];
        const K key = k == 'L'   ? K::kLeft
                      : k == 'R' ? K::kRight
                      : k == 'H' ? K::kHome
                      : k == 'E' ? K::kEnd
                      : k == 'B' ? K::kBackspace
                      : k == 'D' ? K::kDelete
                                 : K::kSelectAll;
        line.Press(key, shift);
    }
}

TEST(LineEdit, KeysOfATextField)
{
    struct Case {
        const char* start;
        bool selected;
        std::vector<std::string> steps;
        const char* text;
        std::size_t caret;
        std::size_t selectionStart;
        std::size_t selectionEnd;
    };
    const Case cases[] = {
        // A proposed name starts selected: typing, Backspace and Delete replace it.
        {"Musician Pad", true, {"t:MyName"}, "MyName", 6, 6, 6},
        {"Musician Pad", true, {"B"}, "", 0, 0, 0},
        {"Musician Pad", true, {"D"}, "", 0, 0, 0},
        // Home, End and the arrows end the selection; Left and Right first go
        // to its edge.
        {"abc", true, {"E", "t:d"}, "abcd", 4, 4, 4},
        {"abc", true, {"H", "t:x"}, "xabc", 1, 1, 1},
        {"abc", true, {"L"}, "abc", 0, 0, 0},
        {"abc", true, {"R"}, "abc", 3, 3, 3},
        // Ctrl+A selects all.
        {"abc", false, {"A", "t:z"}, "z", 1, 1, 1},
        {"abc", false, {"H", "A"}, "abc", 3, 0, 3},
        // Shift stretches the selection from where it began.
        {"abcdef", false, {"H", "+R", "+R", "B"}, "cdef", 0, 0, 0},
        {"abcdef", false, {"+L", "+L", "+L", "D"}, "abc", 3, 3, 3},
        {"abcdef", false, {"L", "+H"}, "abcdef", 0, 0, 5},
        {"abcdef", false, {"+H", "t:q"}, "q", 1, 1, 1},
        {"abcdef", false, {"H", "+E", "+L", "R"}, "abcdef", 5, 5, 5},
        // One character at a time without a selection; nothing before the start.
        {"ab", false, {"L", "D"}, "a", 1, 1, 1},
        {"ab", false, {"H", "B", "L"}, "ab", 0, 0, 0},
        {"ab", false, {"E", "D", "R"}, "ab", 2, 2, 2},
        // Characters, not bytes.
        {"\xC3\xA4\xC3\xB6", false, {"B"}, "\xC3\xA4", 1, 1, 1},
        {"\xC3\xA4\xC3\xB6", false, {"+L", "t:x"}, "\xC3\xA4x", 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.selected ? " selected" : ""));
        LineEdit line;
        line.SetText(c.start, c.selected);
        Edit(line, c.steps);
        EXPECT_EQ(line.Text(), c.text);
        EXPECT_EQ(line.Caret(), c.caret);
        EXPECT_EQ(line.SelectionStart(), c.selectionStart);
        EXPECT_EQ(line.SelectionEnd(), c.selectionEnd);
    }
}

TEST(LineEdit, TheLimitHoldsAndALongTextIsCut)
{
    LineEdit line(5);
    line.SetText("abcdefgh", false);
    EXPECT_EQ(line.Text(), "abcde");
    line.Type("f");
    EXPECT_EQ(line.Text(), "abcde");
    // Typing over a selection counts what it replaces.
    Edit(line, {"+L", "+L", "t:xy"});
    EXPECT_EQ(line.Text(), "abcxy");
    Edit(line, {"A", "t:123456"});
    EXPECT_EQ(line.Text(), "abcxy");
}

} // namespace
