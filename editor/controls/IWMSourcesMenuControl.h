// The source selector of a module input or a master-section routing: a
// two-frame button, lit and labelled with the chosen source's short name
// (tooltip: its long name), dark when the input is "off". Hovering over a lit
// button highlights where its signal comes from; any press opens the sources
// menu of the selector's kind in the slot's list (master or voice list).
#pragma once

#include <string>
#include <vector>

#include "editor/sources/SourcesMenu.h"
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"

class EditorServices;
class EngineView;
class SourceList;
struct SignalSource;

class IWMSourcesMenuControl : public IControl {
public:
    // (x, y): the panel builder's position; the rectangle is (x - 1, y - 2)
    // with the bitmap's frame size. kind: the selector's SignalKind; master:
    // the master list, else the voice list.
    IWMSourcesMenuControl(IPlugBase* plug, EngineView& engine, EditorServices& services, int x, int y, int paramIdx,
                          int kind, bool master, const IBitmap& bitmap);

    void BindToPlug() override;
    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;
    void OnMouseOver(int x, int y, const IMouseMod& mod) override;
    void OnMouseOut() override;
    void ValueFromPlug(double value) override;

    // Tooltip = the long name of the chosen source; empty when none.
    void UpdateTooltip();
    // The menu's entries in menu order, read from the lists (hold the lock).
    std::vector<editor::SourceEntry> CollectEntries() const;
    // The instance name of the source's slot when the slot has several
    // outputs of this selector's kind; empty otherwise (hold the lock).
    std::string SourceGroupName(const SignalSource& source) const;
    void ShowSourcesMenu();

    int Kind() const { return mKind; }
    bool Master() const { return mMaster; }
    bool Hovered() const { return mHover; }
    const IRECT& TextRECT() const { return mTextRECT; }
    // Another button drawn over this one's lower part (a panel that stacks
    // selectors closer than their height): the text keeps above y.
    void KeepTextAbove(int y) { mTextBottom = y; }

private:
    const SourceList& List() const;
    // Positions of the selector's parameter: its range plus one, at least 1.
    int Choices() const;
    std::string CurrentText() const;
    // False when the panels changed since the menu opened (nothing set).
    bool SourceChosen(const editor::SourceEntry& entry, int generation);

    EngineView& mEngine;
    EditorServices& mServices;
    IRECT mTextRECT;
    int mTextBottom;
    int mKind;
    bool mMaster;
    IBitmap mBitmap;
    bool mHover = false;
    std::string mShownText;
    IText mText;
};
