// The MIDI-learn button. A left press arms or disarms learning in the chosen
// mode; a right press while disarmed flips between learn and unlearn mode and
// their pictures (2 learn.png, 3 unlearn.png). MIDI learn disarms the button
// through SetValueFromPlug(0) when a learn completes.
#pragma once

#include "framework/graphics/ISwitchControl.h"

class EngineView;

class IWMSwitchMidiLearn : public ISwitchControl {
public:
    static constexpr int kLearnBitmap = 2;
    static constexpr int kUnlearnBitmap = 3;

    // Starts in learn mode with the learn picture.
    IWMSwitchMidiLearn(IPlugBase* plug, EngineView& engine, int x, int y, int id, const IBitmap& learnBitmap);

    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    bool LearnMode() const { return mLearnMode; }

private:
    EngineView& mEngine;
    bool mLearnMode = true;
};
