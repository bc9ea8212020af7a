// Placeholders until the menu controls are built: controls at their places
// that do nothing.
#include "editor/menus/MenuControls.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

namespace editor {

IControl* MakePresetMenu(IGraphics& graphics, EngineView&, const IRECT& numberRect, const IRECT&)
{
    return new IControl(graphics.GetPlug(), numberRect, -1);
}

IControl* MakeOptionMenu(IGraphics& graphics, EngineView&, int controlId, const IRECT& rect)
{
    return new IControl(graphics.GetPlug(), rect, controlId);
}

IControl* MakeCustomTuningControl(IGraphics& graphics, EngineView&, int x, int y)
{
    return new IControl(graphics.GetPlug(), IRECT(x, y, x + 34, y + 18), 299);
}

IControl* MakeMidiSourcesControl(IGraphics& graphics, EngineView&, const IRECT& rect)
{
    return new IControl(graphics.GetPlug(), rect, -311);
}

} // namespace editor
