/*
 * Routes a module's display updates to the slot's registered controls by index, and shows or hides
 * its highlight frames. Each index-taking method goes through DisplayControl, or through the
 * bounds check in Frame and FrameKind. So an index out of range yields null or 0, and nothing
 * changes. Clear sets the type back to 0 and empties both lists.
 */
#include "editor/panels/SlotPanel.h"

#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMSwitchControl.h"
#include "framework/graphics/ITextControl.h"

IControl* SlotPanel::DisplayControl(int index) const
{
    return (index >= 0 && index < Count()) ? mDisplay[static_cast<std::size_t>(index)] : nullptr;
}

void SlotPanel::SetValue(int index, double normalized)
{
    if (IControl* c = DisplayControl(index))
        c->SetValueFromPlug(normalized);
}

void SlotPanel::SetText(int index, const char* text)
{
    IControl* c = DisplayControl(index);
    // A knob with value text takes the text as an override. A plain text control takes it with
    // null shown as empty. Any other control ignores the call.
    if (auto* knob = dynamic_cast<IWMKnobMultiControlText*>(c))
        knob->SetOverrideText(text);
    else if (auto* label = dynamic_cast<ITextControl*>(c))
        label->SetText(text ? text : "");
}

void SlotPanel::SetHidden(int index, bool hidden)
{
    if (IControl* c = DisplayControl(index))
        c->Hide(hidden);
}

void SlotPanel::SetDirty(int index)
{
    if (IControl* c = DisplayControl(index))
        c->MarkDirty();
}

bool SlotPanel::TakeClick(int index)
{
    auto* button = dynamic_cast<IWMSwitchControl*>(DisplayControl(index));
    if (!button || !button->Clicked())
        return false;
    button->ClearClicked();
    return true;
}

void SlotPanel::HiliteOutput(int kind, int index)
{
    int n = 0;
    for (const HiliteEntry& f : mFrames) {
        if (f.kind != kind)
            continue;
        // n counts only the frames of the requested kind. With frames of kinds {A, B, A},
        // HiliteOutput(A, 1) skips the first A, passes over B and shows the third frame.
        if (n++ == index) {
            f.frame->Hide(false);
            return;
        }
    }
}

void SlotPanel::HideHiliteFrames()
{
    for (const HiliteEntry& f : mFrames)
        f.frame->Hide(true);
}

void SlotPanel::Clear()
{
    mType = 0;
    mDisplay.clear();
    mFrames.clear();
}

IWMHilitControl* SlotPanel::Frame(int index) const
{
    return (index >= 0 && index < FrameCount()) ? mFrames[static_cast<std::size_t>(index)].frame : nullptr;
}

int SlotPanel::FrameKind(int index) const
{
    return (index >= 0 && index < FrameCount()) ? mFrames[static_cast<std::size_t>(index)].kind : 0;
}
