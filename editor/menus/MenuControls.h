// The fixed controls of the master section that open the options, tuning,
// program and MIDI-source menus. The editor's build creates them in its
// table's order through these functions; each returns the control, owned by
// the caller's control list.
#pragma once

#include "framework/graphics/IRECT.h"

class EngineView;
class IControl;
class IGraphics;

namespace editor {

// The program number and name (no parameter).
IControl* MakePresetMenu(IGraphics& graphics, EngineView& engine, const IRECT& numberRect, const IRECT& nameRect);
// The options menu (control id -308) or the tuning menu (-310).
IControl* MakeOptionMenu(IGraphics& graphics, EngineView& engine, int controlId, const IRECT& rect);
// The custom-tuning switch on parameter 299 at (x, y) (bitmap 14).
IControl* MakeCustomTuningControl(IGraphics& graphics, EngineView& engine, int x, int y);
// The MIDI-sources button (control id -311).
IControl* MakeMidiSourcesControl(IGraphics& graphics, EngineView& engine, const IRECT& rect);

} // namespace editor
