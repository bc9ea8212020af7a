// The display controls of one slot panel, as a module's UpdateDisplay sees
// them: addressed by their index in the panel's display list. The editor
// implements it; calls come from the editor's idle step under the plug-in lock.
#pragma once

class SlotDisplay {
public:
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
