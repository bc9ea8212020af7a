// Coarse and fine tuning with two pitch modulations: the run of six
// parameters (coarse, fine, depth 1, modulation 1, depth 2, modulation 2)
// the pitched oscillators share.
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/SaturatingCast.h"
#include "modules/oscillators/PitchMods.h"

struct OscTuning {
    // The run's parameters as offsets from its first block index.
    enum Offset : unsigned { kCoarse, kFine, kModDepth1, kMod1, kModDepth2, kMod2, kRunLength };
    // How coarse and fine values become whole steps.
    enum class Rounding { kDown, kNearest };

    // True when a type's indices form the run.
    static constexpr bool IsRun(unsigned coarse, unsigned fine, unsigned depth1, unsigned mod1, unsigned depth2,
                                unsigned mod2)
    {
        return fine == coarse + kFine && depth1 == coarse + kModDepth1 && PitchMods::IsRun(depth1, mod1, depth2, mod2);
    }

    // pitch + coarse x 128 + fine + the modulations; no pitch source counts 0.
    double Sum(const int* pitch) const
    {
        return mods.Apply(static_cast<double>(pitch ? *pitch : 0) + static_cast<double>(offset));
    }

    // Takes parameter i of the run; resolve(position, kind) is the owning
    // module's ResolveInput.
    template <class Resolve>
    void SetParam(unsigned i, double value, Resolve resolve, Rounding rounding = Rounding::kDown)
    {
        if (i == kCoarse || i == kFine) {
            const double whole = rounding == Rounding::kNearest ? std::round(value) : std::floor(value);
            (i == kCoarse ? coarse : fine) = SaturatingInt32(whole);
            offset = SaturatingInt32(coarse * 128.0 + fine);
        } else if (i < kRunLength) {
            mods.SetParam(i - kModDepth1, value, resolve);
        }
    }

    // The run's six records from block index `first`.
    static void SetUp(ParamBlock& b, int first);

    std::int32_t coarse = 0;
    std::int32_t fine = 0;
    std::int32_t offset = 0; // coarse x 128 + fine
    PitchMods mods;
};
