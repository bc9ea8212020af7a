// Key numbers as note names: key 0 is C-2, 60 is C3, 127 is G8; anything
// outside 0..127 is "Off".
#pragma once

#include <cstddef>

constexpr std::size_t kNoteNameLength = 8;

void FormatNoteName(char* text, std::size_t size, int key);
