// The editor factory the plug-in library gives its plug-in objects (tests
// that want the real editor pass it too).
#pragma once

#include <memory>

#include "core/Tarnvale.h"
#include "editor/TarnvaleEditor.h"

inline Tarnvale::EditorFactory TarnvaleEditorFactory()
{
    return [](Tarnvale& plug) -> std::unique_ptr<EditorLink> { return std::make_unique<TarnvaleEditor>(plug, plug); };
}
