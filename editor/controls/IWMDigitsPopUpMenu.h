// The voice count as two digits from the digit strip (bitmap 6, digits 0..9
// top to bottom, 12 x 16 each); any press opens the value prompt, a menu of
// the parameter's display texts.
#pragma once

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"

class IGraphics;

class IWMDigitsPopUpMenu : public IControl {
public:
    static constexpr int kVoicesParam = 288;
    static constexpr int kDigitsBitmap = 6;
    static constexpr int kVoiceCounts[12] = {1, 2, 4, 8, 12, 16, 20, 24, 32, 48, 64, 128};

    IWMDigitsPopUpMenu(IPlugBase* plug, IGraphics* graphics, const IRECT& rect);

    void BindToPlug() override;
    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    // The voice count for the parameter's plain value now (hold the lock).
    int VoiceCount() const;
    IRECT TensRECT() const;
    IRECT UnitsRECT() const;

private:
    IBitmap mDigits;
    int mTensX;
    int mUnitsX;
    int mShownCount = 1;
};
