// Draws the 71 editor bitmaps of resources/img/BitmapList.h.
#pragma once

#include <string>
#include <vector>

namespace bitmapgen {

// Writes every picture into the folder as <file name>; throws when a picture
// does not come out at its table size or cannot be written.
void GenerateAll(const std::string& folder);
// Clashes between printed labels and controls, over every layout.
std::vector<std::string> CheckAllLayouts();

} // namespace bitmapgen
