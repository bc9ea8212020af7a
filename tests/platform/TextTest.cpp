#include <gtest/gtest.h>

#include <clocale>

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
