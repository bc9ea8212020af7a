// A panel rebuild made outside the plug-in lock: the layout it was built for
// and the new controls, waiting to be swapped into the editor under the lock.
// The editor swaps them in only while the engine still has that layout; else
// they are dropped and made again.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/Constants.h"
#include "editor/panels/SlotPanel.h"

class EngineView;
class IControl;
class IWMInfoArea;

// The slot, module type and mode at each panel position.
struct PanelLayout {
    struct Position {
        int slot = 0;
        int type = 0;
        bool master = false;
        bool operator==(const Position&) const = default;
    };
    std::array<Position, kNumSlots> positions{};

    // The engine's layout now (hold the plug-in lock).
    static PanelLayout Read(const EngineView& engine);
    bool operator==(const PanelLayout&) const = default;
};

struct PanelStage {
    PanelStage();
    ~PanelStage();
    PanelStage(PanelStage&&) noexcept;
    PanelStage& operator=(PanelStage&&) noexcept;

    // Takes ownership; the controls join the editor's list in this order.
    void Add(IControl* control);

    PanelLayout layout;
    std::vector<std::unique_ptr<IControl>> controls;
    // Each slot's registrations, indexed by slot.
    std::array<SlotPanel, kNumSlots> panels;
    IWMInfoArea* infoArea = nullptr;
};
