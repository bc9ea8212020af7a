#include "editor/sources/SourcesMenu.h"

#include <algorithm>
#include <memory>

#include "core/Constants.h"

namespace editor {
namespace {

bool IsModuleOutput(const SourceEntry& e)
{
    return e.group >= 0;
}

// The top-level group an entry belongs to for a selector of this kind, or
// "" for an item at the top level.
const char* GroupOf(const SourceEntry& e, int kind)
{
    if (e.group == kGroupEngineAudio)
        return (e.index <= 2) ? "Voices Sum" : "External Input";
    if (e.group == kGroupControls)
        return "Controls";
    if (e.group == kGroupMidiSources)
        return "MIDI Sources";
    if (e.group == kGroupTriggers)
        return "Common";
    if (e.group == kGroupTempo)
        return "Clock";
    if (!IsModuleOutput(e))
        return "";
    switch (e.kind) {
    case kSignalAudio:
        return kind == kSignalAudioOrMod ? "Signals" : "";
    case kSignalMod:
        return "Modulators";
    case kSignalGate:
        return "Gate";
    default:
        return "";
    }
}

} // namespace

void SortSourceEntries(std::vector<SourceEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const SourceEntry& a, const SourceEntry& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (IsModuleOutput(a) && IsModuleOutput(b)) {
            if (a.group == b.group)
                return a.index < b.index;
            return a.panelPosition < b.panelPosition;
        }
        if (a.group != b.group)
            return a.group < b.group;
        return a.index < b.index;
    });
}

IPopupMenu BuildSourcesMenu(const std::vector<SourceEntry>& entries, int kind, const std::string& current,
                            bool midiSourcesAssigned)
{
    IPopupMenu menu;
    // The open top-level group and, inside it, the open module submenu.
    std::string groupName;
    std::shared_ptr<IPopupMenu> group;
    std::string moduleName;
    std::shared_ptr<IPopupMenu> module;
    // For an audio-or-control selector the engine's audio groups (master
    // list only) are submenus inside "Signals"; for an audio selector they
    // are groups of their own.
    const bool nestedEngineAudio = kind == kSignalAudioOrMod;

    auto open = [&](IPopupMenu& parent, const std::string& name) {
        auto sub = std::make_shared<IPopupMenu>();
        parent.AddSubmenu(name, sub);
        return sub;
    };

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SourceEntry& e = entries[i];
        const int flags = e.shortName == current ? IPopupMenu::kChecked : IPopupMenu::kNoFlags;
        const int tag = static_cast<int>(i);
        if (e.kind == kSignalNone) {
            menu.AddItem(e.shortName, flags, tag);
            continue;
        }
        if (e.group == kGroupMidiSources && !midiSourcesAssigned)
            continue;
        std::string name = GroupOf(e, kind);
        std::string sub;
        if (nestedEngineAudio && e.group == kGroupEngineAudio) {
            sub = name; // "Voices Sum" or "External Input" inside "Signals"
            name = "Signals";
        }
        if (name != groupName) {
            groupName = name;
            group = name.empty() ? nullptr : open(menu, name);
            // A module's submenu is not carried into another group.
            moduleName.clear();
            module = nullptr;
        }
        IPopupMenu& parent = group ? *group : menu;
        if (!sub.empty() || !e.groupName.empty()) {
            const std::string& subName = sub.empty() ? e.groupName : sub;
            if (subName != moduleName || !module) {
                moduleName = subName;
                module = open(parent, subName);
            }
            module->AddItem(e.longName, flags, tag);
        } else {
            moduleName.clear();
            module = nullptr;
            parent.AddItem(e.longName, flags, tag);
        }
    }
    return menu;
}

} // namespace editor
