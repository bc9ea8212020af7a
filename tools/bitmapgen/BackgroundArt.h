// back.png: the 1280 x 650 editor background with the master section and its
// printed labels, the 18 module header bars and the empty module positions.
#pragma once

#include <vector>

#include "tools/bitmapgen/Canvas.h"
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

void DrawEditorBackground(const Canvas& canvas);
// The master section's controls, for the layout check and the preview; the
// positions are the editor's own.
PanelLayout MasterSectionLayout();
// Top-left corner of a module position's header (0..17); its panel lies 24
// pixels lower.
int PositionX(int position);
int PositionY(int position);

} // namespace bitmapgen
