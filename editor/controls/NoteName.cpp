#include "editor/controls/NoteName.h"

#include <cstdio>

void FormatNoteName(char* text, std::size_t size, int key)
{
    if (!text || size == 0)
        return;
    if (key < 0 || key > 127) {
        std::snprintf(text, size, "Off");
        return;
    }
    // Two characters per pitch class; the second is a blank for natural notes.
    static const char kNames[] = "C C#D D#E F F#G G#A A#B ";
    const int octave = key / 12 - 2;
    const char letter = kNames[2 * (key % 12)];
    const char sharp = kNames[2 * (key % 12) + 1];
    if (sharp == ' ')
        std::snprintf(text, size, "%c%i", letter, octave);
    else
        std::snprintf(text, size, "%c%c%i", letter, sharp, octave);
}
