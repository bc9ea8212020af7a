// UTF-8 as the tests check it, decoded to code points (apart from the
// plug-in's own byte tables): what hosts get must be valid, and texts print
// with their invalid bytes as \xNN.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tv::test {

// Length of the valid sequence at s[i], or 0.
inline std::size_t ValidSequenceAt(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : c >> 5 == 0x6 ? 2 : c >> 4 == 0xE ? 3 : c >> 3 == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b >> 6 != 0x2)
            return 0;
        cp = cp << 6 | (b & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

inline bool IsValidUtf8(std::string_view s)
{
    for (std::size_t i = 0, n; i < s.size(); i += n)
        if ((n = ValidSequenceAt(s, i)) == 0)
            return false;
    return true;
}

inline std::string Escaped(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = ValidSequenceAt(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(s[i++]));
            out += hex;
        }
    }
    return out;
}

} // namespace tv::test
