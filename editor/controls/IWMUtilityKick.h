// The momentary previous-program (id -306) and next-program (id -307)
// buttons: pressed while held; the release steps the program, wrapping
// around at both ends, once the mouse call has released the plug-in lock
// (selecting a program reads it outside the lock).
#pragma once

#include "framework/graphics/IContactControl.h"

class EngineView;

class IWMUtilityKick : public IContactControl {
public:
    static constexpr int kPreviousProgram = -306;
    static constexpr int kNextProgram = -307;

    IWMUtilityKick(IPlugBase* plug, EngineView& engine, int x, int y, int id, const IBitmap& bitmap);

    void OnMouseUp(int x, int y, const IMouseMod& mod) override;

private:
    EngineView& mEngine;
};
