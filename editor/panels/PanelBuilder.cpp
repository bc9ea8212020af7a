/*
 * Creates the controls of one slot's panel from a layout table and adds them to the stage in table
 * order, so later entries lie above earlier ones. Build adds the background bitmap first. For each
 * entry it then either adds a highlight frame or makes a control through Make, hides the control
 * where the entry asks, registers display controls with the slot's panel, and adds the control to
 * the stage. Table positions are offsets from the panel origin mX, mY, and table parameters are
 * slot-relative indices that Param turns into absolute ones.
 */
#include "editor/panels/PanelBuilder.h"

#include <vector>

#include "core/Constants.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMPopUpMenuControl.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "editor/controls/IWMSwitchControl.h"
#include "editor/panels/PanelStage.h"
#include "editor/panels/SlotPanel.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"

using editor::TableBitmap;
using panels::PanelEntry;
using panels::Widget;

namespace {

// Control and gate frames get fixed colours; audio frames use IWMHilitControl's default.
IColor FrameColor(panels::FrameColour colour)
{
    switch (colour) {
    case panels::FrameColour::kControl:
        return {64, 255, 255, 0};
    case panels::FrameColour::kGate:
        return {64, 255, 128, 0};
    case panels::FrameColour::kAudio:
        break;
    }
    return IWMHilitControl::kDefaultColor;
}

} // namespace

PanelBuilder::PanelBuilder(IGraphics& graphics, EngineView& engine, EditorServices& services, PanelStage& stage,
                           int slot, int type, bool master, int x, int y)
    : mGraphics(graphics), mEngine(engine), mServices(services), mStage(stage),
      mPanel(stage.panels[static_cast<std::size_t>(slot)]), mSlot(slot), mType(type), mMaster(master), mX(x), mY(y)
{
    // The panel learns its type before any frames or display controls are attached to it.
    mPanel.SetType(type);
}

int PanelBuilder::P(int block) const
{
    // Slot 2, block 5 gives 2 * kParamsPerSlot + 5.
    return mSlot * kParamsPerSlot + block;
}

int PanelBuilder::Extra(int k) const
{
    return ExtraParamIndex(mSlot, k);
}

IPlugBase* PanelBuilder::Plug() const
{
    return mGraphics.GetPlug();
}

int PanelBuilder::Param(const PanelEntry& e) const
{
    // An entry without a parameter gets -1, the same id the background and the LEDs are given.
    if (e.param == PanelEntry::kNoParam)
        return -1;
    // The extra flag selects the ExtraParamIndex mapping instead of the slot's block of
    // parameters.
    return e.extra ? Extra(e.param) : P(e.param);
}

IRECT PanelBuilder::Rect(const PanelEntry& e) const
{
    // The entry's four values are offsets; an origin of (100, 50) with an entry of (10, 20, 40,
    // 30) gives (110, 70, 140, 80).
    return {mX + e.x, mY + e.y, mX + e.right, mY + e.bottom};
}

void PanelBuilder::AddBackground(int bitmap)
{
    // The background is added before any entry, so every control lies above it.
    mStage.Add(new IBitmapControl(Plug(), mX, mY, -1, TableBitmap(bitmap)));
}

void PanelBuilder::AddPlain(IControl* control)
{
    mStage.Add(control);
}

void PanelBuilder::Build(const panels::PanelLayoutTable& layout, CustomControlFn custom)
{
    AddBackground(layout.background);
    std::vector<IWMSourcesMenuControl*> selectors;
    for (const PanelEntry& e : layout.entries) {
        if (e.widget == Widget::kFrame) {
            AddHiliteFrame(e);
            continue;
        }
        IControl* c = Make(e, custom);
        if (!c)
            continue;
        // LEDs always start hidden, whatever their entry's hidden flag says.
        if (e.hidden || e.widget == Widget::kLed)
            c->Hide(true);
        if (e.display != PanelEntry::kPlain)
            mPanel.AddDisplayControl(c);
        mStage.Add(c);
        // A selector made later over the lower part of an earlier one hides
        // that part: the earlier one's text keeps above it.
        if (auto* selector = dynamic_cast<IWMSourcesMenuControl*>(c)) {
            // If an earlier selector has top 10 and an overlapping later one has top 30, the
            // earlier one keeps its text above 30.
            for (IWMSourcesMenuControl* s : selectors)
                if (s->GetRECT().Intersects(selector->GetRECT()) && selector->GetRECT().T > s->GetRECT().T)
                    s->KeepTextAbove(selector->GetRECT().T);
            selectors.push_back(selector);
        }
    }
}

IControl* PanelBuilder::Make(const PanelEntry& e, CustomControlFn custom)
{
    const int x = mX + e.x, y = mY + e.y;
    switch (e.widget) {
    case Widget::kKnob:
        return new IWMKnobMultiControlText(Plug(), x, y, Param(e), TableBitmap(e.bitmap), e.wheelStep);
    case Widget::kSelector:
        return new IWMSourcesMenuControl(Plug(), mEngine, mServices, x, y, Param(e), e.kind, mMaster,
                                         TableBitmap(e.bitmap));
    case Widget::kMenu:
        return new IWMPopUpMenuControl(Plug(), x, y, Param(e), TableBitmap(e.bitmap), e.lit);
    case Widget::kSwitch:
        return new IWMSwitchControl(Plug(), x, y, Param(e), TableBitmap(e.bitmap));
    case Widget::kLed:
        return new IBitmapControl(Plug(), x, y, -1, TableBitmap(e.bitmap));
    case Widget::kCustom:
        // A kCustom entry with no custom function yields null, which Build skips.
        return custom ? custom(*this, e) : nullptr;
    case Widget::kFrame:
        break;
    }
    return nullptr;
}

void PanelBuilder::AddHiliteFrame(const PanelEntry& e)
{
    // The frame is recorded on the panel under its kind and also added to the stage.
    auto* frame = new IWMHilitControl(Plug(), Rect(e), FrameColor(e.colour));
    mPanel.AddHiliteFrame(frame, e.kind);
    mStage.Add(frame);
}
