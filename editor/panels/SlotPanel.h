// What one slot's panel registered: its display controls, which the slot's
// module refreshes by index from the idle step, and its highlight frames,
// shown when a selector points at one of the module's outputs; and the module
// type it was built for. Both lists hold references only; the editor's
// control list owns the controls. Replaced by every panel rebuild.
//
// Threads: editor thread, under the plug-in lock; SetDirty may come from the
// engine on any thread (a module refreshing a display after a parameter
// change) and only raises the control's redraw flag.
#pragma once

#include <vector>

#include "core/SlotDisplay.h"

class IControl;
class IWMHilitControl;

class SlotPanel final : public SlotDisplay {
public:
    // SlotDisplay: an index outside the list does nothing.
    int Type() const override { return mType; }
    int Count() const override { return static_cast<int>(mDisplay.size()); }
    void SetValue(int index, double normalized) override;
    void SetText(int index, const char* text) override;
    void SetHidden(int index, bool hidden) override;
    void SetDirty(int index) override;
    // A switch's clicked flag, cleared as it is read.
    bool TakeClick(int index) override;

    void SetType(int type) { mType = type; }
    void AddDisplayControl(IControl* control) { mDisplay.push_back(control); }
    void AddHiliteFrame(IWMHilitControl* frame, int kind) { mFrames.push_back({kind, frame}); }
    // Shows the frame registered for output `index` of that kind: the
    // index-th frame of that kind in registration order; nothing when there
    // are fewer.
    void HiliteOutput(int kind, int index);
    void HideHiliteFrames();
    void Clear();

    IControl* DisplayControl(int index) const;
    int FrameCount() const { return static_cast<int>(mFrames.size()); }
    IWMHilitControl* Frame(int index) const;
    int FrameKind(int index) const;

private:
    struct HiliteEntry {
        int kind;
        IWMHilitControl* frame;
    };
    int mType = 0;
    std::vector<IControl*> mDisplay;
    std::vector<HiliteEntry> mFrames;
};
