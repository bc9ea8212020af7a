// What the editor's controls ask of the editor they sit in, beyond the
// engine: the info area, the highlight frames and the panel generation.
// Everything here runs on the editor's thread.
#pragma once

struct SignalSource;
class IWMInfoArea;
class SlotPanel;

class EditorServices {
public:
    // The info area the last panel rebuild made; null before the first one.
    virtual IWMInfoArea* InfoArea() = 0;
    // Shows where a source's signal comes from: the master section's Voices
    // Sum or MIDI Sources frame, or the frame of a module output on its panel.
    virtual void HiliteSource(const SignalSource& source) = 0;
    // Hides every highlight frame (the info area stays as it is).
    virtual void HideHiliteFrames() = 0;
    // Counts panel rebuilds: an answer to a menu opened before a rebuild is
    // dropped.
    virtual int PanelGeneration() const = 0;
    // What the slot's shown panel registered (its display controls, for a
    // control that works with another of its panel).
    virtual SlotPanel& PanelOf(int slot) = 0;

protected:
    ~EditorServices() = default;
};
