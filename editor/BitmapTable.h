// The process-wide table of the editor's 71 bitmaps, numbered 1..71 (the
// number is also the picture's resource id and its key in the bitmap cache);
// entry 0 is empty. Loaded once, by the first editor built in the process,
// and only read afterwards.
#pragma once

#include "framework/graphics/IBitmap.h"
#include "resources/img/BitmapList.h"

class IGraphics;

namespace editor {

// The bitmap numbers by name (kBitmapKnob, kBitmapModuleOsc, ...).
using namespace resources::bitmaps;

// Fills the table from the bitmap cache, decoding the pictures it lacks
// through the editor's loader; returns at once when the table is filled.
void LoadBitmapTable(IGraphics& graphics);
// Entries in the table: 0 before the first load, then 72.
int BitmapTableSize();
// Entry `number` (frames stacked vertically); the empty entry 0 for a number
// outside the table.
const IBitmap& TableBitmap(int number);

} // namespace editor
