// The momentary previous-program (id -306) and next-program (id -307)
// buttons: pressed while held; the release steps the program, wrapping
// around at both ends.
#pragma once

#include "editor/EditorEngine.h"
#include "framework/graphics/IContactControl.h"

class IWMUtilityKick : public IContactControl {
public:
    static constexpr int kPreviousProgram = -306;
    static constexpr int kNextProgram = -307;

    IWMUtilityKick(IPlugBase* plug, EditorEngine* engine, int x, int y, int id, const IBitmap& bitmap);

    void OnMouseUp(int x, int y, const IMouseMod& mod) override;

private:
    EditorEngine* mEngine;
};
