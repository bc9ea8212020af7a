// The Wavetable Osc.'s file field: shows the name of the slot's wave-table
// file. A left click opens the file dialog for ".wav" and ".syx" files,
// checks the chosen file, explains it in the info box and, when the file is
// acceptable, hands it to the slot for import (read outside the plug-in
// lock). A right click describes the wave data the slot holds.
#pragma once

#include <string>

#include "editor/controls/PanelAnswer.h"
#include "framework/graphics/IFileSelectorControl.h"
#include "framework/graphics/IText.h"

class EditorServices;
class EngineView;

class IWMLoadWavetableControl : public IFileSelectorControl {
public:
    static constexpr int kWordsPerTable = 2048;

    // paramIdx: the slot's load trigger; stamp: the slot and the panel it
    // belongs to.
    IWMLoadWavetableControl(IPlugBase* plug, EngineView& engine, EditorServices& services, const IRECT& rect,
                            int paramIdx, const PanelAnswerStamp& stamp);

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    // The right click's description of `words` of wave data.
    static std::string DescribeWords(int words);
    const std::string& ShownName() const { return mShownName; }
    const IRECT& TextRECT() const { return mTextRECT; }

private:
    // The dialog's answer: applied while the panel it was asked from is
    // shown and the program `asked` is live, else the box says it was not.
    void Chosen(const std::string& path, int generation, const ProgramStamp& asked);

    EngineView& mEngine;
    EditorServices& mServices;
    PanelAnswerStamp mStamp;
    IRECT mTextRECT;
    IText mText;
    std::string mShownName;
};
