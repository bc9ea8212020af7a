// The Sample Player panel's own controls (type 52): the file field, the
// sample-point knobs, the "STEREO" label, the root key, the play meter and
// the loop editor.
#include "editor/BitmapTable.h"
#include "editor/controls/IWMKeyControl.h"
#include "editor/controls/IWMKnobLoopControl.h"
#include "editor/controls/IWMLoadWAVControl.h"
#include "editor/controls/IWMLoopEditControl.h"
#include "editor/controls/IWMPlayMeter.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/OscROMplerLayout.h"
#include "framework/graphics/ITextControl.h"

using editor::TableBitmap;

// Positions are the panel origin plus the entry's offset. A custom kind this function does not
// know returns null, and Build skips it.
IControl* MakeSamplePlayerControl(PanelBuilder& b, const panels::PanelEntry& e)
{
    const int x = b.X() + e.x, y = b.Y() + e.y;
    switch (e.custom) {
    case panels::kSampleFileField:
        // The file field gets the stamp {slot, type, master, 0}, the same values the wavetable
        // file field is given.
        return new IWMLoadWAVControl(b.Plug(), b.Engine(), b.Services(), b.Rect(e), b.Param(e),
                                     {b.Slot(), b.Type(), b.Master(), 0});
    case panels::kSamplePointKnob:
        return new IWMKnobLoopControl(b.Plug(), x, y, b.Param(e), TableBitmap(e.bitmap), b.Services(), b.Slot());
    // The label is plain text, fitted and vertically centred in the entry's rectangle, rather than
    // a bitmap.
    case panels::kStereoLabel: {
        IText style(12, IColor(192, 255, 224, 0));
        style.fit = true;
        style.valign = IText::kVAlignMiddle;
        return new ITextControl(b.Plug(), b.Rect(e), style, "STEREO");
    }
    case panels::kRootKeyButton:
        return new IWMKeyControl(b.Plug(), x, y, b.Param(e), TableBitmap(e.bitmap));
    case panels::kPlayMeter:
        // The meter is tied to block 0 of the slot's parameters through b.P(0), not to the entry's
        // own parameter.
        return new IWMPlayMeter(b.Plug(), b.Rect(e), b.Engine(), b.P(0));
    case panels::kLoopEditor:
        return new IWMLoopEditControl(b.Plug(), b.Engine(), b.Slot(), x, y, TableBitmap(e.bitmap));
    default:
        return nullptr;
    }
}
