// The sources menu of a selector: every source of the selector's kind in its
// list, ordered by kind and by the panel positions of the modules, grouped
// into submenus by what the selector's kind offers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/IPopupMenu.h"

struct SignalSource;

namespace editor {

// One source as the menu shows it (copied under the plug-in lock).
struct SourceEntry {
    std::int32_t id = 0;
    int kind = 0;
    int group = 0; // slot 0..17, or a SourceGroup
    int index = 0;
    int position = 0;       // in the selector's kind-filtered list
    int panelPosition = -1; // of the source's slot; -1 for a fixed source
    std::string shortName;
    std::string longName;
    // The instance name of the source's slot when that slot has several
    // outputs of the selector's kind; empty otherwise and for fixed sources.
    std::string groupName;
};

// Menu order: by kind; outputs of one module by output index, of different
// modules by their panel positions; otherwise by group, then index. "off"
// comes first.
void SortSourceEntries(std::vector<SourceEntry>& entries);

// The menu for a selector of `kind` (the entries come from its list, master
// or voice list: only the master list holds the engine's audio). Each item's
// tag is its entry's position in `entries`; the items whose short name equals
// `current` are ticked. The "MIDI Sources" group is left out when
// `midiSourcesAssigned` is false.
IPopupMenu BuildSourcesMenu(const std::vector<SourceEntry>& entries, int kind, const std::string& current,
                            bool midiSourcesAssigned);

} // namespace editor
