// The plug-in object the benches measure.
#pragma once

#include <memory>

#include "core/Tarnvale.h"

namespace bench {

constexpr double kRate = 48000.0;
constexpr int kBlockSize = 512;

// No settings file, the empty programs filled, activated at the rate and
// block size; with its editor when makeEditor is given.
std::unique_ptr<Tarnvale> MakePlug(double rate = kRate, int blockSize = kBlockSize,
                                   const Tarnvale::EditorFactory& makeEditor = nullptr);

} // namespace bench
