// Paints a module background from its layout, and checks that the print keeps
// clear of the controls drawn on top.
#pragma once

#include <string>
#include <vector>

#include "tools/bitmapgen/Canvas.h"
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

// The panel body leaves a two-pixel transparent margin, through which the
// editor background or a master slot's copper backdrop shows.
inline constexpr Rect kPanelBody{2, 2, 126, 298};

void PaintPanel(const Canvas& canvas, const PanelLayout& layout);
// The print alone: engraved lines, sunken fields, knob wells, LED sockets and
// labels (the master section uses it on the editor background).
void PaintPrint(cairo_t* cr, const PanelLayout& layout);
// The box a printed label covers.
Rect LabelBox(cairo_t* cr, const PanelLabel& label);
// One message per clash: a label over a control or another label, or outside
// the panel body.
std::vector<std::string> CheckPanel(const PanelLayout& layout, const Rect& bounds = kPanelBody.Inset(1));

} // namespace bitmapgen
