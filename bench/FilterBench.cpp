// The filter family's costly settings: the filter bank in stereo with every
// band level connected (its worst case, single and double), the resonators
// and the equalizers in mono and stereo. Voice slots, 64 instances, every
// input connected.
#include <cstdio>
#include <string>

#include "bench/Bench.h"
#include "core/Constants.h"
#include "modules/ModuleRegistry.h"
#include "modules/filters/EQ10.h"
#include "modules/filters/FilterBank.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using namespace bench;

// Turns on the bank's double flag in the given slot's parameter block, at slot * kParamsPerSlot
// plus the field's offset.
void DoubleStages(Tarnvale& plug, int slot)
{
    SetParam(plug, slot * kParamsPerSlot + FilterBank::kDouble, 1.0);
}

// Used for both the Equalizer and the Parametric EQ rows, through EQ10's channel-mode index in
// each slot's block.
void StereoChannels(Tarnvale& plug, int slot)
{
    SetParam(plug, slot * kParamsPerSlot + EQ10::kChannelMode, 1.0);
}

// One printed row: a module type, its label and an optional set-up run on the slot. A null set-up
// keeps the defaults.
struct Setting {
    int type;
    const char* what;
    void (*setUp)(Tarnvale&, int);
};

void PrintFilterFigures(const BenchContext& c)
{
    const Setting settings[] = {
        {kTypeFilterBank, "Filter Bank, stereo, 10 levels, single", nullptr},
        {kTypeFilterBank, "Filter Bank, stereo, 10 levels, double", DoubleStages},
        {kTypeResonators, "Resonators (mono, 4 outputs)", nullptr},
        {kTypeStereoResonators, "St.Resonators", nullptr},
        {kTypeEQ10, "Equalizer, mono", nullptr},
        {kTypeEQ10, "Equalizer, stereo", StereoChannels},
        {kTypeParaEQ5, "Parametric EQ, mono", nullptr},
        {kTypeParaEQ5, "Parametric EQ, stereo", StereoChannels},
        {kTypeK35, "Filter (K35)", nullptr},
        {kTypeStereoK35, "St.Filter (K35)", nullptr},
        {kTypeComb, "Filter (Comb)", nullptr},
        {kTypeStereoComb, "St.Filter (Comb)", nullptr},
    };
    std::printf("Cost per instance and sample at %s Hz, voice slot, 64 instances, inputs connected\n",
                Fixed(kRate, 0).c_str());
    for (const Setting& s : settings) {
        // Types whose registry entry has no create function print no row.
        if (!ModuleRegistry().Type(s.type)->create)
            continue;
        // The false argument asks for the voice slot, as the heading line states.
        const double ns = InstanceCost(s.type, c.seconds, false, s.setUp);
        // The label is padded to 42 characters and the figure right-aligned in 8, so the rows line
        // up.
        std::printf("  %s%s ns/sample\n", Pad(s.what, 42).c_str(), Pad(Fixed(ns, 2), 8, true).c_str());
    }
}
TV_BENCH_SECTION(40, "filters", PrintFilterFigures);

} // namespace
