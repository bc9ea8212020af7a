#include "editor/panels/PanelBuilder.h"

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

PanelBuilder::PanelBuilder(IGraphics& graphics, EngineView& engine, EditorServices& services, PanelStage& stage,
                           int slot, int type, bool master, int x, int y)
    : mGraphics(graphics), mEngine(engine), mServices(services), mStage(stage),
      mPanel(stage.panels[static_cast<std::size_t>(slot)]), mSlot(slot), mType(type), mMaster(master), mX(x), mY(y)
{
    mPanel.SetType(type);
}

int PanelBuilder::P(int block) const
{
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

void PanelBuilder::Attach(IControl* control)
{
    mStage.Add(control);
}

void PanelBuilder::Register(IControl* control)
{
    mPanel.AddDisplayControl(control);
    mStage.Add(control);
}

IControl* PanelBuilder::Background(int bitmap)
{
    return Add(new IBitmapControl(Plug(), mX, mY, -1, TableBitmap(bitmap)));
}

IWMKnobMultiControlText* PanelBuilder::Knob(int param, int dx, int dy, int bitmap, bool wheelStep)
{
    return Add(new IWMKnobMultiControlText(Plug(), mX + dx, mY + dy, param, TableBitmap(bitmap), wheelStep));
}

IWMSourcesMenuControl* PanelBuilder::Selector(int param, int dx, int dy, int kind, int bitmap)
{
    return Add(new IWMSourcesMenuControl(Plug(), mEngine, mServices, mX + dx, mY + dy, param, kind, mMaster,
                                         TableBitmap(bitmap)));
}

IWMPopUpMenuControl* PanelBuilder::Menu(int param, int dx, int dy, int bitmap, bool lit)
{
    return Add(new IWMPopUpMenuControl(Plug(), mX + dx, mY + dy, param, TableBitmap(bitmap), lit));
}

IWMSwitchControl* PanelBuilder::Switch(int param, int dx, int dy, int bitmap)
{
    return Add(new IWMSwitchControl(Plug(), mX + dx, mY + dy, param, TableBitmap(bitmap)));
}

IControl* PanelBuilder::Led(int dx, int dy)
{
    auto* led = new IBitmapControl(Plug(), mX + dx, mY + dy, -1, TableBitmap(editor::kBitmapLed));
    led->Hide(true);
    return AddPanelControl(led);
}

IWMHilitControl* PanelBuilder::AddHiliteFrame(const IRECT& relative, int kind)
{
    auto* frame = new IWMHilitControl(Plug(), relative.Offset(mX, mY));
    mPanel.AddHiliteFrame(frame, kind);
    mStage.Add(frame);
    return frame;
}
