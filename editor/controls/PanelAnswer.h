// The panel a menu or dialog was opened from. Its answer comes back later,
// and is applied only while the slot still holds the same type in the same
// mode and the panels were not rebuilt meanwhile.
#pragma once

#include "core/EngineView.h"
#include "core/ModuleDescriptor.h"
#include "editor/EditorServices.h"

struct PanelAnswerStamp {
    int slot = 0;
    int type = 0;
    bool master = false;
    int generation = 0;

    // Hold the plug-in lock.
    bool StillShown(EngineView& engine, EditorServices& services) const
    {
        if (generation != services.PanelGeneration() || engine.PanelRebuildPending())
            return false;
        const ModuleDescriptor& d = engine.Descriptor(slot);
        return d.type == type && (d.master != 0) == master;
    }
};
