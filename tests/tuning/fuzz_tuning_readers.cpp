// Feeds one input to the TUN, SCL and KBM readers (both exact-tuning modes) and
// checks that whatever they accept yields usable frequencies.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tuning/Pitch.h"
#include "tuning/SCL_Import.h"
#include "tuning/SingleScale.h"

namespace {

void CheckScale(const TUN::CSingleScale& scale)
{
    for (int n = 0; n < TUN::CSingleScale::kNoteCount; ++n) {
        const double f = scale.GetNoteFrequency(n);
        if (!std::isfinite(f) || !(f > 0.0))
            std::abort();
    }
    // The nearest-pitch search must end for any frequency; a few notes keep runs fast.
    for (int n : {0, 64, 127}) {
        const int32_t p = NearestPitchForFrequency(scale.GetNoteFrequency(n), n);
        if (p < 0 || p > kPitchMax)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (bool exact : {false, true}) {
        TUN::CSingleScale scale;
        scale.SetExactTuning(exact);
        if (scale.ReadTunText(text, "fuzz") > 0)
            CheckScale(scale);
    }

    TUN::CSCL_Import import;
    if (import.ReadScalaScaleText(text, "fuzz") > 0) {
        TUN::CSingleScale scale;
        if (import.ApplyImport(scale))
            CheckScale(scale);
    }
    if (import.ReadKeyboardMappingText(text) > 0) {
        TUN::CSingleScale scale;
        if (import.ApplyImport(scale))
            CheckScale(scale);
    }
    return 0;
}
