#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace text {

char* CopyString(char* dst, const char* src, std::size_t size)
{
    if (size == 0)
        return dst;
    std::size_t n = 0;
    if (src) {
        while (n + 1 < size && src[n])
            ++n;
        std::memcpy(dst, src, n);
    }
    dst[n] = '\0';
    return dst;
}

void FormatInt(char* dst, std::size_t size, long long value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof(buf) - 1, value);
    *r.ptr = '\0';
    CopyString(dst, buf, size);
}

void FormatFixed(char* dst, std::size_t size, double value, int decimals)
{
    if (std::isnan(value)) {
        CopyString(dst, std::signbit(value) ? "-nan" : "nan", size);
        return;
    }
    if (std::isinf(value)) {
        CopyString(dst, value < 0 ? "-inf" : "inf", size);
        return;
    }
    if (decimals < 0)
        decimals = 0;
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof(buf) - 1, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) {
        CopyString(dst, "", size);
        return;
    }
    *r.ptr = '\0';
    CopyString(dst, buf, size);
}

std::string Fixed(double value, int decimals)
{
    char buf[400];
    FormatFixed(buf, sizeof(buf), value, decimals);
    return buf;
}

static bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

long long ParseLeadingInt(std::string_view s, std::size_t* used)
{
    constexpr long long kMax = 9223372036854775807LL;
    std::size_t i = 0;
    if (used)
        *used = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::size_t digitsStart = i;
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const int d = s[i] - '0';
        value = value < (kMax - d) / 10 ? value * 10 + d : kMax;
    }
    if (i == digitsStart)
        return 0;
    if (used)
        *used = i;
    return negative ? -value : value;
}

bool ParseDouble(const char* s, double* out, std::size_t* used)
{
    if (used)
        *used = 0;
    if (!s)
        return false;
    std::size_t i = 0;
    while (IsSpace(s[i]))
        ++i;
    const char* first = s + i;
    if (*first == '+')
        ++first;
    const char* last = first + std::strlen(first);
    double v = 0;
    auto r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ec != std::errc())
        return false;
    *out = v;
    if (used)
        *used = static_cast<std::size_t>(r.ptr - s);
    return true;
}

static char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string_view Trim(std::string_view s, std::string_view blanks)
{
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

} // namespace text
