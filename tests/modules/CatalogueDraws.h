// Settings and inputs the catalogue-wide tests draw for any module type,
// from its parameter records and descriptor alone.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/Constants.h"
#include "core/ModuleDescriptor.h"
#include "core/SignalKind.h"
#include "framework/IParameter.h"

namespace tv::test {

// Equal to the bit: two paths of one module must agree on NaNs and signed
// zeros too.
inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    return true;
}

inline constexpr double kOddValues[] = {std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        1e300,
                                        -1e300,
                                        0.0,
                                        1.0};

// An input value: mostly ordinary, now and then one a module must survive
// (NaN, an infinity, a huge value).
inline double PickInput(std::mt19937& random, double low, double high)
{
    if (random() % 8 == 0)
        return kOddValues[random() % std::size(kOddValues)];
    return std::uniform_real_distribution<double>(low, high)(random);
}

// A setting of a record. Whole values go through the record's values and one
// past each end by seed (every value of a small range over a few seeds);
// continuous ones fall within the range, at and past its ends, now and then
// on NaN, an infinity or a huge value.
inline double PickSetting(const IParameter& p, int index, std::uint32_t seed, std::mt19937& random)
{
    const double low = p.GetMin(), high = p.GetMax();
    if (p.GetType() != IParameter::kTypeDouble) {
        const auto values = static_cast<std::uint32_t>(high - low) + 3;
        return low - 1.0 + static_cast<double>((seed + static_cast<std::uint32_t>(index + 16) * 5u) % values);
    }
    const double span = high - low;
    switch (random() % 16) {
    case 0:
        return low;
    case 1:
        return high;
    case 2:
        return low - 0.2 * span;
    case 3:
        return high + 0.2 * span;
    case 4:
        return kOddValues[random() % std::size(kOddValues)];
    default:
        return std::uniform_real_distribution<double>(low, high)(random);
    }
}

// The module's block and extra parameters (extra j as j - 16, as selectors
// count them), each with whether it is a source selector.
inline std::vector<std::pair<int, bool>> Parameters(const ModuleDescriptor& d)
{
    std::vector<std::pair<int, bool>> params;
    const auto add = [&](int i) {
        params.push_back({i, std::count(d.allPortParams.begin(), d.allPortParams.end(), i) > 0});
    };
    for (int i = 0; i < d.paramsUsed && i < kParamsPerSlot; ++i)
        add(i);
    for (int j = 0; j < d.extraParamsUsed && j < kParamsPerSlot; ++j)
        add(j - kParamsPerSlot);
    return params;
}

// The kind of output a selector reads (an audio-or-mod selector: audio).
inline int OutputKindOf(const ModuleDescriptor& d, int selector)
{
    for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalSync, kSignalAudioOrMod}) {
        const std::vector<int>& ports = d.GetPortParams(kind);
        if (std::count(ports.begin(), ports.end(), selector) > 0)
            return kind == kSignalAudioOrMod ? kSignalAudio : kind;
    }
    return kSignalNone;
}

} // namespace tv::test
