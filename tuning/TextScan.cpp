/*
 * Supplies the text primitives the tuning-file readers build on. LoadFile pulls a capped regular
 * file into a string, SplitLines cuts it into lines, and Trim, FirstToken and the case-insensitive
 * compares pick out keys and values. ParseDouble and ParseInt accept only a whole plain number.
 * The views from SplitLines, Trim and FirstToken point into the caller's text, so that text must
 * outlive them.
 */
#include "tuning/TextScan.h"

#include "platform/Text.h"
#include "platform/RegularFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace TUN::text {

LoadResult LoadFile(const char* path, std::string& out)
{
    // Cleared first, so every failure returns an empty string.
    out.clear();
    if (!path || !*path)
        return LoadResult::CannotOpen;
    // Only a regular file, opened without blocking, up to the cap.
    platform::RegularFileData file = platform::ReadRegularFile(path, kMaxFileBytes);
    if (!file.ok)
        return LoadResult::CannotOpen;
    out.assign(file.bytes.begin(), file.bytes.end());
    return LoadResult::Ok;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        // "a\r\nb\n" gives "a" and "b": the CR ends "a", the LF after it is skipped, and the final
        // LF leaves start equal to n. Empty lines are kept, so "a\n\nb" gives "a", "", "b".
        if (c == '\n' || c == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.push_back(text.substr(start));
    return lines;
}

static bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    return ::text::Trim(s, " \t\v\f");
}

std::string_view FirstToken(std::string_view s)
{
    s = Trim(s);
    std::size_t e = 0;
    while (e < s.size() && !IsBlank(s[e]))
        ++e;
    return s.substr(0, e);
}

static char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

std::string ToLower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = Lower(c);
    return r;
}

// Accepts one optional leading '+'; false for an empty remainder or a second sign.
static bool StripPlus(std::string_view& s)
{
    // std::from_chars rejects a leading '+', so it is removed here. "+-5" and a lone "+" are
    // refused, while "-5" passes on to from_chars.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '+' || s.front() == '-'))
            return false;
    }
    return !s.empty();
}

bool ParseDouble(std::string_view s, double& out)
{
    s = Trim(s);
    if (!StripPlus(s))
        return false;
    // from_chars would also take "inf", "nan" and hex digits: allow plain decimals only
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The end-pointer test rejects input parsed only in part, such as "1.5.2", which stops at the
    // second dot. On failure, out is left unchanged.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool ParseInt(std::string_view s, long long& out)
{
    s = Trim(s);
    if (!StripPlus(s))
        return false;
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // "+12" gives 12. "1.5" fails at the dot, and a value outside long long fails through ec.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return false;
    out = v;
    return true;
}

std::string FileStem(const char* path)
{
    if (!path)
        return {};
    std::string_view p(path);
    const std::size_t slash = p.find_last_of("/\\");
    if (slash != std::string_view::npos)
        p.remove_prefix(slash + 1);
    const std::size_t dot = p.rfind('.');
    // The dot > 0 test keeps a leading-dot name whole. "dir\\a.b.tun" gives "a.b", and ".hidden"
    // stays ".hidden".
    if (dot != std::string_view::npos && dot > 0)
        p = p.substr(0, dot);
    return std::string(p);
}

} // namespace TUN::text
