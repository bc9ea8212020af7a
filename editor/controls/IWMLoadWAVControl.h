// The sample player's file field: shows the name of the slot's sample, white
// when the slot holds it, red with the tooltip `Could not load "…"!` when it
// could not be loaded. A click hides the loop editor and opens the file
// dialog for ".wav" files; a chosen file is loaded outside the plug-in lock
// and handed to the slot's players.
#pragma once

#include <string>

#include "editor/controls/PanelAnswer.h"
#include "framework/graphics/IFileSelectorControl.h"
#include "framework/graphics/IText.h"

class EditorServices;
class EngineView;

class IWMLoadWAVControl : public IFileSelectorControl {
public:
    static constexpr IColor kMissingColor{192, 255, 32, 32};

    // paramIdx: the slot's sample load trigger (an extra parameter).
    IWMLoadWAVControl(IPlugBase* plug, EngineView& engine, EditorServices& services, const IRECT& rect, int paramIdx,
                      const PanelAnswerStamp& stamp);

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    const std::string& ShownName() const { return mShownName; }
    bool Missing() const { return mMissing; }
    const IText& ShownStyle() const { return mMissing ? mMissingText : mText; }

private:
    // The dialog's answer: applied while the panel it was asked from is
    // shown and the program `asked` is live, else the box says it was not.
    void Chosen(const std::string& path, int generation, const ProgramStamp& asked);

    EngineView& mEngine;
    EditorServices& mServices;
    PanelAnswerStamp mStamp;
    IRECT mTextRECT;
    IText mText;
    IText mMissingText;
    std::string mShownName;
    bool mMissing = false;
};
