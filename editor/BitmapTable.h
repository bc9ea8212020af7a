// The process-wide table of the editor's 71 bitmaps, numbered 1..71 (the
// number is also the picture's resource id and its key in the bitmap cache);
// entry 0 is empty. Loaded once, by the first editor built in the process,
// and only read afterwards.
#pragma once

#include "framework/graphics/IBitmap.h"

class IGraphics;

namespace editor {

// Bitmap numbers the fixed controls and panels use by name.
enum BitmapNumber : int {
    kBitmapBack = 1,
    kBitmapLearn = 2,
    kBitmapUnlearn = 3,
    kBitmapPrev = 4,
    kBitmapNext = 5,
    kBitmapDigits = 6,
    kBitmapLed = 7,
    kBitmapMasterOn = 8,
    kBitmapMasterHead = 9,
    kBitmapMasterBack = 10,
    kBitmapButton = 11,
    kBitmapButtonBlue = 12,
    kBitmapButtonOrange = 13,
    kBitmapButtonRed = 14,
    kBitmapButtonOutput = 15,
    kBitmapSwitchOrange = 19,
    kBitmapKnob = 21,
    kBitmapKnobSmall = 22,
};

// Fills the table from the bitmap cache, decoding the pictures it lacks
// through the editor's loader; returns at once when the table is filled.
void LoadBitmapTable(IGraphics& graphics);
// Entries in the table: 0 before the first load, then 72.
int BitmapTableSize();
// Entry `number` (frames stacked vertically); the empty entry 0 for a number
// outside the table.
const IBitmap& TableBitmap(int number);

} // namespace editor
