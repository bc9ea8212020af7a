#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Text.h"

TEST(Text, NumbersUseADotInEveryLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_EQ(text::Fixed(-6.0206, 1), "-6.0");
    EXPECT_EQ(text::Fixed(0.125, 2), "0.12");
    double v = 0;
    EXPECT_TRUE(text::ParseDouble(" 1.5x", &v));
    EXPECT_EQ(v, 1.5);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Text, LeadingIntegerAndCopy)
{
    EXPECT_EQ(text::ParseLeadingInt("  1205\n"), 1205);
    EXPECT_EQ(text::ParseLeadingInt("-12ab"), -12);
    EXPECT_EQ(text::ParseLeadingInt("abc"), 0);
    char buf[4];
    text::CopyString(buf, "abcdef", sizeof(buf));
    EXPECT_STREQ(buf, "abc");
    EXPECT_TRUE(text::EqualsNoCase("Equal (Standard)", "equal (STANDARD)"));
}

namespace {

struct CopyCase {
    std::string src;
    std::size_t room; // bytes before the terminating zero
    std::string expected;
};

// What a copy into a buffer of room + 1 bytes leaves there.
template <typename Copy>
std::string Copied(std::size_t room, Copy copy)
{
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    copy(buf, room + 1);
    return std::string(buf, strnlen(buf, sizeof buf));
}

} // namespace

// "ä" C3 A4, "€" E2 82 AC, "𝄞" F0 9D 84 9E.
TEST(Text, CopiesCutBeforeALetterAndStopAtBrokenSequences)
{
    const std::vector<CopyCase> cases = {
        {"abcdef", 3, "abc"},
        {"a\xC3\xA4", 1, "a"},
        {"a\xC3\xA4", 2, "a"},
        {"a\xC3\xA4", 3, "a\xC3\xA4"},
        {"a\xE2\x82\xAC", 2, "a"},
        {"a\xE2\x82\xAC", 3, "a"},
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
        {"a\xF0\x9D\x84\x9E", 2, "a"},
        {"a\xF0\x9D\x84\x9E", 3, "a"},
        {"a\xF0\x9D\x84\x9E", 4, "a"},
        {"a\xF0\x9D\x84\x9E", 5, "a\xF0\x9D\x84\x9E"},
        {"\xC3\xA4\xC3\xA4", 3, "\xC3\xA4"},
        // Broken sequences end the copy, however much room is left.
        {"a\xC3", 9, "a"},              // cut short
        {"a\xE2\x82", 9, "a"},          // cut short
        {"a\x80z", 9, "a"},             // stray continuation
        {"a\xC3z", 9, "a"},             // lead without its continuation
        {"a\xC0\xAFz", 9, "a"},         // overlong "/"
        {"a\xE0\x80\xAFz", 9, "a"},     // overlong "/"
        {"a\xF0\x80\x80\xAFz", 9, "a"}, // overlong "/"
        {"a\xED\xA0\x80z", 9, "a"},     // surrogate D800
        {"a\xF4\x90\x80\x80z", 9, "a"}, // above U+10FFFF
        {"a\xF5\x80\x80\x80z", 9, "a"},
        {"a\xFFz", 9, "a"},
        // The last of each range is valid.
        {"\xDF\xBF\xED\x9F\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", 20, "\xDF\xBF\xED\x9F\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
    };
    for (const CopyCase& c : cases) {
        EXPECT_EQ(Copied(c.room, [&](char* buf, std::size_t size) { text::CopyString(buf, c.src.c_str(), size); }),
                  c.expected)
            << testing::PrintToString(c.src) << " in " << c.room;
        EXPECT_EQ(text::Utf8Prefix(c.src, c.room), c.expected.size()) << testing::PrintToString(c.src);
    }
}

TEST(Text, IncomingTextIsMadeValid)
{
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const std::vector<CopyCase> cases = {
        {"Kl\xC3\xA4nge \xE2\x82\xAC\xF0\x9D\x84\x9E", 40, "Kl\xC3\xA4nge \xE2\x82\xAC\xF0\x9D\x84\x9E"},
        // What a byte cut leaves at the end is dropped.
        {"ab\xC3", 40, "ab"},
        {"ab\xE2\x82", 40, "ab"},
        {"ab\xF0\x9D\x84", 40, "ab"},
        // Anything else broken becomes U+FFFD, one for each longest start of a
        // sequence, else for each byte.
        {"Kl\xE4nge", 40, "Kl" + r + "nge"}, // Latin-1
        {"a\xE2\x82z", 40, "a" + r + "z"},
        {"a\x80\xBFz", 40, "a" + r + r + "z"},
        {"a\xC0\xAFz", 40, "a" + r + r + "z"},
        {"a\xE0\x80\xAFz", 40, "a" + r + r + r + "z"},
        {"a\xED\xA0\x80z", 40, "a" + r + r + r + "z"},
        {"a\xF4\x90\x80\x80z", 40, "a" + r + r + r + r + "z"},
        {"a\xFE\xFF", 40, "a" + r + r},
        // Then cut before a letter: U+FFFD only where it fits.
        {"ab\x80", 4, "ab"},
        {"ab\x80", 5, "ab" + r},
        {"ab\xC3\xA4\xC3\xA4", 5, "ab\xC3\xA4"},
        {"abc", 0, ""},
    };
    for (const CopyCase& c : cases)
        EXPECT_EQ(Copied(c.room, [&](char* buf, std::size_t size) { text::CopyValidUtf8(buf, size, c.src); }),
                  c.expected)
            << testing::PrintToString(c.src) << " in " << c.room;
}

TEST(Text, LettersAreDecodedOnlyFromValidSequences)
{
    struct Case {
        std::string s;
        char32_t letter; // 0: no valid sequence at the start
        std::size_t bytes;
    };
    const std::vector<Case> cases = {
        {"A", U'A', 1},
        {"\xC3\xA4", U'\u00E4', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9D\x84\x9E", U'\U0001D11E', 4},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"\xC3", 0, 0},             // cut short
        {"\x80", 0, 0},             // a continuation byte
        {"\xC0\xAF", 0, 0},         // overlong
        {"\xED\xA0\x80", 0, 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // above U+10FFFF
    };
    for (const Case& c : cases) {
        char32_t letter = 0;
        EXPECT_EQ(text::Utf8LetterAt(c.s, 0, &letter), c.bytes) << testing::PrintToString(c.s);
        EXPECT_EQ(letter, c.letter) << testing::PrintToString(c.s);
    }
}
