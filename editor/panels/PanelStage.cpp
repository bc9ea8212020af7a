/*
 * Captures the engine's panel layout and collects a rebuild's controls: Read records each
 * position's slot, type and master flag in panel order, and Add takes ownership of controls in
 * call order.
 */
#include "editor/panels/PanelStage.h"

#include "core/EngineView.h"
#include "core/ModuleDescriptor.h"
#include "framework/graphics/IControl.h"

PanelLayout PanelLayout::Read(const EngineView& engine)
{
    PanelLayout layout;
    for (int position = 0; position < kNumSlots; ++position) {
        const int slot = engine.PanelOrder(position);
        const ModuleDescriptor& d = engine.Descriptor(slot);
        layout.positions[static_cast<std::size_t>(position)] = {slot, d.type, d.master != 0};
    }
    return layout;
}

// These are defaulted here, where IControl.h makes IControl a complete type, so the unique_ptr
// members can be moved and destroyed.
PanelStage::PanelStage() = default;
PanelStage::~PanelStage() = default;
PanelStage::PanelStage(PanelStage&&) noexcept = default;
PanelStage& PanelStage::operator=(PanelStage&&) noexcept = default;

void PanelStage::Add(IControl* control)
{
    controls.emplace_back(control);
}
