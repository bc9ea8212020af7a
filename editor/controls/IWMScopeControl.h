// The Oscilloscope's display: the two traces the module computes, drawn as
// one curve over time (the sum of both) or as an X-Y figure (A up, B to the
// left), in the running colour, or in the paused colour with "PAUSED" over
// them. It paints no background: the panel shows through.
//
// The module's display refresh (idle step, under the plug-in lock) hands it
// a trace, which it copies; Draw reads only that copy, so a slot retyped or
// a module rebuilt meanwhile never reaches a paint.
#pragma once

#include <cstdint>

#include "core/SlotDisplay.h"
#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"

class IWMScopeControl : public IControl {
public:
    static constexpr IColor kRunningColor{255, 96, 192, 96};
    static constexpr IColor kPausedColor{255, 192, 96, 0};
    static constexpr int kColumns = ScopeTrace::kColumns;
    // Every value is limited to +-kLimit pixels around the centre.
    static constexpr int kLimit = 55;

    IWMScopeControl(IPlugBase* plug, const IRECT& rect);

    // Under the plug-in lock: a copy of the module's trace for the next paint.
    void SetTrace(const ScopeTrace& trace);
    void Draw(IDrawContext& g) override;

    float CentreX() const { return mCentreX; }
    float CentreY() const { return mCentreY; }
    bool XY() const { return mMode == 1; }
    bool Running() const { return mRunning != 0; }

private:
    IColor mRunningColor = kRunningColor;
    IColor mPausedColor = kPausedColor;
    float mCentreX;
    float mCentreY;
    std::uint8_t mMode = 0;    // 1 = X-Y, 0 = time
    std::uint8_t mRunning = 0; // 0: paused
    std::int32_t mColumnsB[kColumns] = {};
    std::int32_t mColumnsA[kColumns] = {};
    IText mText;
};
