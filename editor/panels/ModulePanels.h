// The panel of each module type: the layout table the panel builder walks
// (its background among it) and, for a table with Custom entries, the
// function that makes them.
#pragma once

class IControl;
class PanelBuilder;
namespace panels {
struct PanelEntry;
struct PanelLayoutTable;
} // namespace panels

// The layout table of the type's panel; null for Empty and for ids outside
// 0..55.
const panels::PanelLayoutTable* PanelLayoutFor(int type);
// Builds the panel of a slot holding `type` from its table; Empty builds
// nothing.
void BuildModulePanel(PanelBuilder& builder, int type);

// The type-specific controls of the tables with Custom entries, unattached;
// null for an entry that is none of theirs.
IControl* MakeWaveTableControl(PanelBuilder& b, const panels::PanelEntry& e);
IControl* MakeSamplePlayerControl(PanelBuilder& b, const panels::PanelEntry& e);
IControl* MakeBeatStepColumn(PanelBuilder& b, const panels::PanelEntry& e);
IControl* MakeFilterBankControl(PanelBuilder& b, const panels::PanelEntry& e);
IControl* MakeScopeDisplay(PanelBuilder& b, const panels::PanelEntry& e);
IControl* MakeKeyText(PanelBuilder& b, const panels::PanelEntry& e);
