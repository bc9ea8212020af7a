// The editor's one overlay: an information box (lines of black text in a
// white box with a black rounded frame) or the translucent drag label that
// follows a dragged module header. Hidden most of the time; a click on it
// hides it. A shown drag label covers the whole editor, so the editor is
// redrawn as it moves, but is hit only inside its text.
#pragma once

#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"

class IWMInfoArea : public IControl {
public:
    static constexpr IColor kLabelColor{96, 255, 255, 255};
    static constexpr int kEditorWidth = 1280;
    static constexpr int kEditorHeight = 650;

    // Hidden at creation; no parameter.
    IWMInfoArea(IPlugBase* plug, const IRECT& rect);

    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    // Info mode with its top-left corner at (x, y); shifted left when it
    // would pass the editor's right edge, but never past its left edge. Text
    // of any length; widths count UTF-8 code points.
    void ShowInfo(int x, int y, const std::string& text);
    // Label mode centred on (x, y).
    void ShowLabel(int x, int y, const std::string& name);
    // Hides the control (its area is painted again).
    void HideArea();

    bool LabelMode() const { return mLabelMode; }
    const std::string& Text() const { return mText; }
    const IRECT& TextRECT() const { return mTextRECT; }
    const IRECT& BoxRECT() const { return mBoxRECT; }
    const IText& TextStyle() const { return mStyle; }

private:
    // Moves the control's rectangles.
    void Place(const IRECT& rect, const IRECT& target);

    IRECT mTextRECT;
    IRECT mBoxRECT;
    std::string mText;
    bool mLabelMode = false;
    IText mStyle;
};
