// The MIDI-sources button of the master section: assigns a MIDI controller
// to each of the sixteen MIDI sources through a menu of controller names,
// and shows "On" while any source has one.
#pragma once

#include <vector>

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IText.h"

class EngineView;

class IWMMidiSourcesControl : public IControl {
public:
    static constexpr int kControlId = -311;
    static constexpr int kControllersPerRange = 30;

    // The rectangle's top-left corner places the two-frame bitmap.
    IWMMidiSourcesControl(IPlugBase* plug, EngineView& engine, const IRECT& rect, const IBitmap& bitmap);

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    // The source menu as it would be shown now.
    IPopupMenu BuildSourceMenu() const;
    // A menu answer: the item path (source, then "Off" or range and item);
    // false when it names no controller choice.
    bool SourceMenuChosen(const std::vector<int>& path);
    // Some source has a controller (0..119).
    bool AnyAssigned() const;

    const IRECT& TextRECT() const { return mTextRECT; }
    const IText& TextStyle() const { return mText; }

private:
    EngineView& mEngine;
    IBitmap mBitmap;
    // The control takes its whole place; the button is drawn bitmap-sized
    // at its top left.
    IRECT mDrawRECT;
    IRECT mTextRECT;
    bool mShownOn = false;
    IText mText;
};
