// A translucent rectangle over a panel or the master section that shows
// where a source's signal comes from. Hidden at creation; shown and hidden by
// the source selectors. It never takes the pointer, so a shown frame does not
// cover the controls under it.
#pragma once

#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"

class IWMHilitControl : public IControl {
public:
    static constexpr IColor kDefaultColor{64, 64, 160, 255};

    IWMHilitControl(IPlugBase* plug, const IRECT& rect, const IColor& color = kDefaultColor);

    void Draw(IDrawContext& g) override;
    bool IsHit(int, int) const override { return false; }
    const IColor& Color() const { return mColor; }

private:
    IColor mColor;
};
