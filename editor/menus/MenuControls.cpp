// The menu controls of the master section, made for the editor's build.
#include "editor/menus/MenuControls.h"

#include "editor/menus/IWMCustomTuningControl.h"
#include "editor/menus/IWMMidiSourcesControl.h"
#include "editor/menus/IWMOptionMenu.h"
#include "editor/menus/IWMPresetMenu.h"
#include "framework/graphics/IGraphics.h"

namespace editor {

namespace {

// The tuning switch and the MIDI-sources button share this two-frame button image, loaded by
// bitmap id and file name.
constexpr int kRedButtonBitmap = 14;
constexpr const char* kRedButtonFile = "button_red.png";
constexpr int kRedButtonFrames = 2;

} // namespace

// Each function allocates a control with new and returns it unattached; the caller adds it to its
// control list.
IControl* MakePresetMenu(IGraphics& graphics, EngineView& engine, const IRECT& numberRect, const IRECT& nameRect)
{
    return new IWMPresetMenu(graphics.GetPlug(), engine, numberRect, nameRect);
}

IControl* MakeOptionMenu(IGraphics& graphics, EngineView& engine, int controlId, const IRECT& rect)
{
    // The order of the arguments differs between the two signatures: the control's constructor
    // takes the rectangle before the control id.
    return new IWMOptionMenu(graphics.GetPlug(), engine, rect, controlId);
}

IControl* MakeCustomTuningControl(IGraphics& graphics, EngineView& engine, int x, int y)
{
    // Each call loads the red button bitmap again through LoadIBitmap.
    return new IWMCustomTuningControl(graphics.GetPlug(), engine, x, y,
                                      graphics.LoadIBitmap(kRedButtonBitmap, kRedButtonFile, kRedButtonFrames));
}

IControl* MakeMidiSourcesControl(IGraphics& graphics, EngineView& engine, const IRECT& rect)
{
    return new IWMMidiSourcesControl(graphics.GetPlug(), engine, rect,
                                     graphics.LoadIBitmap(kRedButtonBitmap, kRedButtonFile, kRedButtonFrames));
}

} // namespace editor
