// What the engine asks of its editor. The editor implements it; the engine
// holds a pointer that is null while no editor exists.
//
// The engine calls these from whatever thread it runs on, the audio thread
// included (MIDI learn, parameter changes from MIDI, resets), with the plug-in
// lock held: an implementation may only store values and set flags, never
// draw, allocate or call into the window system; the editor's own thread
// picks the changes up in its idle step.
#pragma once

class SlotDisplay;

class EditorLink {
public:
    virtual ~EditorLink() = default;
    virtual bool IsOpen() const = 0;
    // Show a parameter's normalised value on every control bound to it.
    virtual void SetControlFromPlug(int paramIdx, double normalized) = 0;
    virtual void SetDroneNoKey() = 0;
    virtual void SetLearnButtonOff() = 0;
    virtual void RedrawCustomTuning() = 0;
    virtual void SetVersionLabel(const char* text) = 0;
    // An editor request was dropped: the program it was about is no longer
    // live.
    virtual void RequestNotApplied() = 0;
    // The display controls of a slot's panel, for the module's UpdateDisplay
    // (called from the editor's idle step); null when the slot shows none.
    virtual SlotDisplay* Display(int slot) = 0;
};
