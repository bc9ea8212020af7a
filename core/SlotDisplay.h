// The display controls of one slot panel, as a module's UpdateDisplay sees
// them: addressed by their index in the panel's display list. The editor
// implements it; calls come from the editor's idle step under the plug-in lock.
//
// A list belongs to the module type whose panel builder made it. The engine
// hands a module its slot's list only while the slot holds that type (a slot
// retyped since the last panel rebuild gets none), and the module refreshes
// it only when it has the length the module expects.
#pragma once

class SlotDisplay {
public:
    // The module type whose panel builder registered the controls.
    virtual int Type() const = 0;
    // Number of display controls the panel registered.
    virtual int Count() const = 0;
    // Shows a normalised value (knob, meter, LED level).
    virtual void SetValue(int index, double normalized) = 0;
    virtual void SetText(int index, const char* text) = 0;
    virtual void SetHidden(int index, bool hidden) = 0;
    // Marks a control for redraw (scopes and loop editors read the module).
    virtual void SetDirty(int index) = 0;
    // True once for each click on a button control since the last call (the
    // control's clicked flag, cleared here); panels without buttons keep the
    // default.
    virtual bool TakeClick(int /*index*/) { return false; }

protected:
    ~SlotDisplay() = default;
};
