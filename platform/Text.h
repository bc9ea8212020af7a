// Text helpers: UTF-8 cuts and checks, and locale-independent number
// formatting and parsing ("." is always the decimal sign, whatever locale the
// host process runs with).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// UTF-8 is valid as Unicode defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF.

// Bytes of the longest prefix of s, at most maxBytes long, that ends before
// an incomplete or invalid sequence: a cut never falls inside a letter.
std::size_t Utf8Prefix(std::string_view s, std::size_t maxBytes);

// The letter of the valid sequence at s[i] into *letter, and its bytes; 0
// (and *letter unchanged) where s[i] begins no valid sequence.
std::size_t Utf8LetterAt(std::string_view s, std::size_t i, char32_t* letter);

// Copy src into dst (size bytes, always terminated), cut by Utf8Prefix;
// returns dst.
char* CopyString(char* dst, const char* src, std::size_t size);

// src made valid UTF-8 into dst (size bytes, always terminated), for text
// from a host or a file: a sequence cut short by the end of src (what a byte
// cut leaves) is dropped, every other invalid sequence (each longest start of
// a sequence, else a single byte) becomes U+FFFD, and the result is cut by
// Utf8Prefix.
void CopyValidUtf8(char* dst, std::size_t size, std::string_view src);

// "%d" of an integer.
void FormatInt(char* dst, std::size_t size, long long value);

// "%.*f" of a double; NaN and infinities print as "nan", "inf", "-inf".
void FormatFixed(char* dst, std::size_t size, double value, int decimals);

std::string Fixed(double value, int decimals);

// Parses a leading integer like strtol (leading white space, optional sign),
// saturating instead of overflowing; returns 0 when there are no digits.
// *used gets the number of characters used.
long long ParseLeadingInt(std::string_view s, std::size_t* used = nullptr);

// Parses a leading decimal number ("12.5", "-3", "1e3"); false when none.
bool ParseDouble(const char* s, double* out, std::size_t* used = nullptr);

// s without the leading and trailing characters found in blanks.
std::string_view Trim(std::string_view s, std::string_view blanks = " \t\r\n\v\f");

// Case-insensitive ASCII comparison.
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace text
