// The program number and name of the master section. A press on the number
// opens the menu of all programs, sixteen to a submenu; a press on the name
// opens a text entry that renames the current program, capturing the live
// engine into it so that name and sound are stored together; a name entered
// after the host changed the program renames nothing.
#pragma once

#include <string>

#include "core/ProgramStamp.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IText.h"

class EngineView;

class IWMPresetMenu : public IControl {
public:
    static constexpr int kMaxNameChars = 27; // characters shown, and typed in the entry
    static constexpr int kProgramsPerSubmenu = 16;

    // The control covers both rectangles (or the one that is not empty).
    IWMPresetMenu(IPlugBase* plug, EngineView& engine, const IRECT& numberRect, const IRECT& nameRect);

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;
    // The rename: called with the entered text, under the plug-in lock.
    void TextFromTextEntry(const std::string& text) override;

    void ShowPresetMenu();
    // The program menu as it would be shown now.
    IPopupMenu BuildPresetMenu() const;

    const IRECT& NameRECT() const { return mNameRECT; }
    const IText& TextStyle() const { return mText; }
    // The texts last drawn.
    const std::string& NumberText() const { return mNumberText; }
    const std::string& NameText() const { return mNameText; }

private:
    // A program's name cut to the characters the control shows (under the lock).
    std::string ShownName(int program) const;

    EngineView& mEngine;
    IRECT mNumberRECT;
    IRECT mNameRECT;
    IText mText;
    std::string mNumberText;
    std::string mNameText;
    ProgramStamp mRenamed; // the program the open text entry renames
};
