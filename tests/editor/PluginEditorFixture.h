// A plug-in object with its real editor, shown without a window: the fixed
// controls, the idle step and the panels run as in a host; menus and dialogs
// are answered by script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/core/EngineFixture.h"
#include "editor/TarnvaleEditor.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ScriptedUserDialogs.h"
#include "plugin/EditorFactory.h"

namespace tv::test {

class PluginEditorTest : public ::testing::Test {
protected:
    PluginEditorTest() : engine(44100.0, 512, true, TarnvaleEditorFactory())
    {
        editor = dynamic_cast<TarnvaleEditor*>(engine->GetEditorLink());
        script = new ScriptedUserDialogs;
        Gui().SetUserDialogs(std::unique_ptr<IUserDialogs>(script));
        editor->ShowOffscreen(true);
    }

    IGraphics& Gui() { return editor->Graphics(); }
    // One idle step: a panel rebuild when one is due, else the display
    // refresh and the deletion of retired controls.
    void Step() { editor->OnIdle(); }
    // Delivers the answer to the open menu or dialog, as the idle call does.
    void Answer() { Gui().Dialogs().Poll(); }
    // A process call: runs a posted request.
    void Process() { engine.Process(44); }
    // Sets up the slots through the engine, then rebuilds the panels.
    void SetSlot(int slot, int type, bool master = false)
    {
        engine->SetModuleType(slot, type, master, true);
        Step();
    }

    void Click(int x, int y, IMouseMod mod = Left())
    {
        Gui().OnMouseDown(x, y, mod);
        Gui().OnMouseUp(x, y, mod);
    }
    static IMouseMod Left() { return IMouseMod{true, false, false, false, false}; }
    static IMouseMod Right() { return IMouseMod{false, true, false, false, false}; }

    // The value shown by the parameter's display text.
    std::string DisplayText(int idx)
    {
        char buf[IParameter::kDisplayBufferLength] = {};
        const IParameter* p = engine->GetParamEx(idx);
        p->ParamDisplayText(p->Value(), false, buf, true);
        return buf;
    }
    // The last menu shown, and the item a path of indexes leads to.
    const IPopupMenu& LastMenu() { return script->menus.back().menu; }

    Engine engine;
    TarnvaleEditor* editor = nullptr;
    ScriptedUserDialogs* script = nullptr;
};

} // namespace tv::test
