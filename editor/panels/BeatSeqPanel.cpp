// The Beat Seq. panel's own controls (type 23): its step columns.
#include "editor/BitmapTable.h"
#include "editor/controls/IWMBeatStepControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/BeatSeqLayout.h"

// A step column: its sixteen buttons join the panel first, so the column
// lies above them and takes their clicks.
IControl* MakeBeatStepColumn(PanelBuilder& b, const panels::PanelEntry& e)
{
    using namespace resources::bitmaps;
    auto* column =
        new IWMBeatStepControl(b.Plug(), b.X() + e.x, b.Y() + e.y, b.Param(e), editor::TableBitmap(kBitmapButtonLight),
                               editor::TableBitmap(kBitmapButtonLight2));
    for (int i = 0; i < IWMBeatStepControl::kSteps; ++i)
        b.AddPlain(column->ReleaseButton(i));
    return column;
}
