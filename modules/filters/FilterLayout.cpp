/*
 * Fills a descriptor's output and parameter counts and sets up the parameter runs that several
 * filter types share: the inputs with their modulations, the key-tracked controls and the
 * equalizers' inputs. Each set-up function writes through a ParamBlock that the caller has already
 * cleared and positioned at the slot.
 */
#include "modules/filters/FilterLayout.h"

#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "modules/filters/EQ10.h"

namespace {

const char* const kChannelTexts[2] = {"Mono", "Stereo"};

} // namespace

void DescribeFilter(ModuleDescriptor& d, int outputs, int params)
{
    d.audioOutputs = outputs;
    d.paramsUsed = params;
    // Filters described here have no extra parameters.
    d.extraParamsUsed = 0;
    // Only the two-output case gets L/R letters and names; other counts leave them as they are.
    if (outputs == 2) {
        std::strcpy(d.audioLetters, "LR");
        d.audioOutputNames = {"Left", "Right"};
    }
}

void SetUpInputAndModParams(ParamBlock& b, unsigned firstLevel)
{
    const int i = static_cast<int>(firstLevel);
    // Input levels start at 0.5 of a 0..1 range, shown in decibels.
    b.Double(i, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(i + 1);
    b.Double(i + 2, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(i + 3);
    // Modulation depths span ±12289, shown in octaves.
    b.Double(i + 4, 0.0, -12289.0, 12289.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(i + 5);
    b.Double(i + 6, 0.0, -12289.0, 12289.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(i + 7);
}

void SetUpKeyTrackedFilterParams(ParamBlock& b)
{
    using K = KeyTrackedControls;
    SetUpInputAndModParams(b, K::kLevel1);
    // Drive spans 1 to 16 and starts at 1, where the controls' inverse drive is also 1.
    b.Double(K::kDrive, 1.0, 1.0, 16.0, 0.01, 1.0, DisplayDecibels);
    b.Double(K::kKeyTracking, 0.0, -1.0, 1.0, 0.01);
    b.Double(K::kAmountDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(K::kAmountMod);
}

void SetUpEqualizerInputParams(ParamBlock& b)
{
    using enum EQ10::Param;
    b.Double(kLevel1, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput1);
    b.Double(kLevel2, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInput2);
    // Channel mode 0 is Mono and 1 is Stereo, matching EQ10's test of 0.5 and above.
    b.Enum(kChannelMode, 0, 2, kChannelTexts);
}
