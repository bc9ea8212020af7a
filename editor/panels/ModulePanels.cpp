#include "editor/panels/ModulePanels.h"

#include <array>

#include "core/Constants.h"
#include "editor/panels/PanelBuilder.h"

namespace {

struct PanelRow {
    int background;
    PanelBuildFn build;
};

// One row per module type id, in id order.
constexpr std::array<PanelRow, kNumModuleTypes> kPanels{{
    {0, nullptr},               // 0 Empty
    {24, BuildOscillatorPanel}, // 1 Oscillator
    {26, nullptr},              // 2 Osc. Lin.FM
    {29, nullptr},              // 3 Filter (Ladder)
    {29, nullptr},              // 4 Filter (K35)
    {32, nullptr},              // 5 Amplifier
    {33, nullptr},              // 6 Mixer
    {36, nullptr},              // 7 Ring Mod
    {37, nullptr},              // 8 Audio S/H
    {34, nullptr},              // 9 Signal Proc.
    {38, nullptr},              // 10 Hilbert
    {35, nullptr},              // 11 Blender
    {42, nullptr},              // 12 Dual Envelope
    {44, nullptr},              // 13 LFO
    {46, nullptr},              // 14 Sample + Hold
    {53, nullptr},              // 15 Voltage Proc.
    {55, nullptr},              // 16 Sample Delay
    {47, nullptr},              // 17 Sequencer
    {48, nullptr},              // 18 Seq. Switch
    {27, nullptr},              // 19 Osc. Formant
    {48, nullptr},              // 20 Audio Switch
    {54, nullptr},              // 21 LAG/Adder
    {56, nullptr},              // 22 Gate Tools
    {49, nullptr},              // 23 Beat Seq.
    {43, nullptr},              // 24 Quad Envelope
    {25, nullptr},              // 25 Dual Oscillator
    {24, nullptr},              // 26 Wavetable Osc.
    {30, nullptr},              // 27 Filter (Comb)
    {42, nullptr},              // 28 Dual Linear Env.
    {28, nullptr},              // 29 Dual Noise
    {31, nullptr},              // 30 Resonators
    {45, nullptr},              // 31 Dual LFO
    {50, nullptr},              // 32 BBD Delay
    {39, nullptr},              // 33 Bit Reducer
    {51, nullptr},              // 34 Dual Delay Line
    {52, nullptr},              // 35 Reverb
    {40, nullptr},              // 36 Dual Saturator
    {41, nullptr},              // 37 Envelope
    {57, nullptr},              // 38 Mod.Delay/M2G
    {58, nullptr},              // 39 Equalizer
    {59, nullptr},              // 40 St.Filter (Ldr.)
    {59, nullptr},              // 41 St.Filter (K35)
    {60, nullptr},              // 42 St.Filter (Comb)
    {61, nullptr},              // 43 St.Resonators
    {62, nullptr},              // 44 Parametric EQ
    {63, nullptr},              // 45 Oscilloscope
    {64, nullptr},              // 46 St.Mixer
    {65, nullptr},              // 47 Phaser
    {66, nullptr},              // 48 Seq. Clock
    {67, nullptr},              // 49 Analyzer
    {68, nullptr},              // 50 Filter Bank
    {69, nullptr},              // 51 St.BBD Delay
    {70, nullptr},              // 52 Sample Player
    {71, nullptr},              // 53 Keyed Gate
    {71, nullptr},              // 54 Keyed Mod.
    {71, nullptr},              // 55 Keyed Signal
}};

bool Known(int type)
{
    return type >= 0 && type < kNumModuleTypes;
}

} // namespace

PanelBuildFn PanelBuilderFor(int type)
{
    return Known(type) ? kPanels[static_cast<std::size_t>(type)].build : nullptr;
}

int PanelBackground(int type)
{
    return Known(type) ? kPanels[static_cast<std::size_t>(type)].background : 0;
}

void BuildModulePanel(PanelBuilder& builder, int type)
{
    if (!Known(type) || type == 0)
        return;
    if (PanelBuildFn build = PanelBuilderFor(type)) {
        build(builder);
        return;
    }
    builder.Background(PanelBackground(type));
}
