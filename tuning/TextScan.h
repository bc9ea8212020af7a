// Small text helpers shared by the tuning-file readers: bounded file loading,
// line splitting and locale-independent number parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"

namespace TUN::text {

// Largest tuning file we accept; real files are a few kilobytes.
inline constexpr std::size_t kMaxFileBytes = 1u << 20;

enum class LoadResult { Ok, CannotOpen };

// Reads a whole regular file into out; CannotOpen also for one larger than
// kMaxFileBytes.
LoadResult LoadFile(const char* path, std::string& out);

// Splits text at CR, LF or CR LF; the views point into text.
std::vector<std::string_view> SplitLines(std::string_view text);

std::string_view Trim(std::string_view s);
std::string_view FirstToken(std::string_view s); // up to the first blank
using ::text::EqualsNoCase;
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
std::string ToLower(std::string_view s);

// Whole-string parsers: s must hold the number and nothing else
// (surrounding blanks allowed). A leading '+' is accepted.
bool ParseDouble(std::string_view s, double& out); // finite values only
bool ParseInt(std::string_view s, long long& out);

// File name without folder and extension, used as a fallback scale name.
std::string FileStem(const char* path);

} // namespace TUN::text
