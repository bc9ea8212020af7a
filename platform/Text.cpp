/*
 * UTF-8 handling rests on Utf8UnitAt, which classifies the sequence starting at one byte.
 * Utf8LetterAt, Utf8Prefix, CopyString and CopyValidUtf8 all build on it. Number formatting writes
 * with std::to_chars into a local buffer and then passes the text through CopyString, so the
 * output does not depend on the locale and is cut to the caller's buffer. Parsing uses a
 * hand-written digit loop for integers and std::from_chars for doubles.
 */
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace text {

namespace {

// The sequence at s[i]: a valid one, or the longest start of one (at least
// one byte) that is not; cutShort when that start ran into the end of s.
struct Utf8Unit {
    // The number of bytes to step over before looking at the next sequence.
    std::size_t size;
    bool valid;
    bool cutShort;
};

Utf8Unit Utf8UnitAt(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return {1, true, false};
    std::size_t n;
    // The second byte's range; the later ones are 0x80..0xBF.
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0, 0xC1, 0xF5 to 0xFF and continuation bytes cannot start a sequence, so each of them is
    // one invalid byte.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // The narrowed second-byte range refuses E0 80 80, an overlong form, and refuses ED A0 80,
        // which would be a surrogate.
        lo = c == 0xE0 ? 0xA0 : 0x80; // overlong
        hi = c == 0xED ? 0x9F : 0xBF; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80; // overlong
        hi = c == 0xF4 ? 0x8F : 0xBF; // above U+10FFFF
    } else {
        return {1, false, false};
    }
    for (std::size_t k = 1; k < n; ++k) {
        // Example: "\xE2\x82" at the end of s gives {2, false, true}.
        if (i + k >= s.size())
            return {k, false, true};
        const auto b = static_cast<unsigned char>(s[i + k]);
        // The size k leaves out the bad byte, so it is examined again as a new start. "\xE2A"
        // gives {1, false, false}, and then 'A' is valid.
        if (b < lo || b > hi)
            return {k, false, false};
        lo = 0x80;
        hi = 0xBF;
    }
    return {n, true, false};
}

} // namespace

std::size_t Utf8LetterAt(std::string_view s, std::size_t i, char32_t* letter)
{
    const Utf8Unit u = Utf8UnitAt(s, i);
    if (!u.valid)
        return 0;
    const auto lead = static_cast<unsigned char>(s[i]);
    // The lead mask keeps the payload bits: 0x1F, 0x0F and 0x07 for 2, 3 and 4 bytes. For E2 82
    // AC, the code goes 0x2, then 0x82, then 0x20AC.
    char32_t code = u.size == 1 ? lead : lead & (0x7F >> u.size);
    for (std::size_t k = 1; k < u.size; ++k)
        code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    *letter = code;
    return u.size;
}

std::size_t Utf8Prefix(std::string_view s, std::size_t maxBytes)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const Utf8Unit u = Utf8UnitAt(s, i);
        // i never goes past maxBytes, so the subtraction cannot wrap. For "a\xC3\xA9" with
        // maxBytes 2, the result is 1.
        if (!u.valid || u.size > maxBytes - i)
            break;
        i += u.size;
    }
    return i;
}

char* CopyString(char* dst, const char* src, std::size_t size)
{
    if (size == 0)
        return dst;
    std::size_t n = 0;
    if (src) {
        // strnlen never looks past size - 1 bytes of src. A null src gives an empty string.
        n = Utf8Prefix(std::string_view(src, strnlen(src, size - 1)), size - 1);
        std::memcpy(dst, src, n);
    }
    dst[n] = '\0';
    return dst;
}

void CopyValidUtf8(char* dst, std::size_t size, std::string_view src)
{
    if (size == 0)
        return;
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
    std::size_t n = 0;
    for (std::size_t i = 0; i < src.size();) {
        const Utf8Unit u = Utf8UnitAt(src, i);
        // A cut-short tail becomes an empty view and is dropped. Any other invalid unit becomes
        // the 3-byte replacement.
        const std::string_view out = u.valid ? src.substr(i, u.size) : u.cutShort ? std::string_view() : kReplacement;
        // Copying stops at the first piece that does not fit, so a replacement is never split.
        if (out.size() > size - 1 - n)
            break;
        if (!out.empty()) // a dropped unit's view has no data to copy
            std::memcpy(dst + n, out.data(), out.size());
        n += out.size();
        i += u.size;
    }
    dst[n] = '\0';
}

void FormatInt(char* dst, std::size_t size, long long value)
{
    char buf[32];
    // 32 bytes hold any long long, and one byte is kept free for the terminator.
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
    // When the digits do not fit in 400 bytes, for example 1e308 or a very large decimals,
    // to_chars reports an error and the result is empty.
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
    // The text is cut to 399 bytes, the same buffer size FormatFixed uses.
    return buf;
}

static bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Examples: " -12x" gives -12 with *used 4, "-" gives 0 with *used 0, and twenty 9s give
// 9223372036854775807. A negative overflow ends at the negated maximum.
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
        // Once value reaches kMax, the comparison stays false, so it stays saturated.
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
    // std::from_chars does not accept a leading '+', so it is skipped here. The "+-5" case
    // therefore parses as -5.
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

// Bytes outside A to Z, those of 0x80 and above included, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// A string made only of blanks gives an empty view.
std::string_view Trim(std::string_view s, std::string_view blanks)
{
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

} // namespace text
