// The filter bank's "Set" spot: an invisible area whose menu lists the
// analyzers of the filter bank's kind (voice or master) in panel order, then
// "All On" and "All Off". An analyzer copies its ten band pitches into the
// filter bank and connects its outputs "A" to "J" to the bank's ten level
// inputs; "All On" and "All Off" set every level input to the constant "On"
// or to "off".
#pragma once

#include <vector>

#include "framework/graphics/IControl.h"

class EditorServices;
class EngineView;
class IPopupMenu;

class IWMFilterBankSetControl : public IControl {
public:
    static constexpr int kBands = 10;

    IWMFilterBankSetControl(IPlugBase* plug, EngineView& engine, EditorServices& services, const IRECT& rect, int slot);

    void Draw(IDrawContext&) override {} // the panel background shows the spot
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    // What a menu item does: copy analyzer `slot`'s bands, or set all levels.
    struct Choice {
        enum Kind { kNone, kAnalyzer, kAllOn, kAllOff } kind; // kNone: the separator
        int analyzer = -1;
    };
    // The menu's items, read under the plug-in lock: the analyzers (slots)
    // in panel order, then a separator, "All On" and "All Off"; choices[i]
    // belongs to item i.
    void BuildMenu(IPopupMenu& menu, std::vector<Choice>& choices) const;
    // Applies a choice made in the menu of panel generation `generation`:
    // everything is checked again and all changes are made under one hold
    // of the plug-in lock. False when nothing was changed.
    bool Apply(const Choice& choice, int generation);

    int Slot() const { return mSlot; }

private:
    bool IsFilterBank() const;
    // Sets the parameter to a plain value the way the user's edit does.
    void SetPlain(int index, double plain);

    EngineView& mEngine;
    EditorServices& mServices;
    int mSlot;
};
