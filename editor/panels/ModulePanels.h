// The dispatch from a slot's module type to the builder of its panel, and
// the background picture of each type's panel.
#pragma once

class PanelBuilder;
namespace panels {
struct PanelLayoutTable;
}

using PanelBuildFn = void (*)(PanelBuilder& builder);

// The builder of a type; null for Empty and for types whose panel is not
// built yet.
PanelBuildFn PanelBuilderFor(int type);
// The layout table the type's builder walks; null for types without one.
const panels::PanelLayoutTable* PanelLayoutFor(int type);
// The number of the type's 128 x 300 background bitmap (entries 24..71); 0
// for Empty and for ids outside 0..55.
int PanelBackground(int type);
// Builds the panel of a slot holding `type`: Empty builds nothing; a type
// without a builder of its own shows its background alone, with no display
// controls and no highlight frames.
void BuildModulePanel(PanelBuilder& builder, int type);

// Builders.
void BuildOscillatorPanel(PanelBuilder& b);
