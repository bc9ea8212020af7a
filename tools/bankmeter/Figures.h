// What the bank meter measures of one program, and the bounds a factory
// program stays inside.
#pragma once

#include "tools/bankbuild/PatchFile.h"

#include <string>
#include <vector>

namespace tv::bankmeter {

struct Figures {
    std::string name;
    bool finite = true;       // every rendered sample
    double loudness = 0.0;    // LUFS, integrated, the built-in phrase
    double peak = 0.0;        // dBFS, eight notes at velocity 127
    double dcPercent = 0.0;   // the phrase's mean against its RMS
    double tail = 0.0;        // seconds from key-up to 60 dB down, A4
    double ownTail = 0.0;     // the same with "Out Release" at HOLD
    double lowBalance = 0.0;  // C2 against A4, dB (LUFS of single notes)
    double highBalance = 0.0; // C6 against A4, dB
    double side = 0.0;        // side against mid on the phrase, dB
};

namespace bounds {
constexpr double kLoudness = -18.0;
constexpr double kLoudnessTolerance = 3.0;
constexpr double kPeak = -1.0;
constexpr double kDcPercent = 2.0;
constexpr double kBalance = 10.0;
// A release counts as cut when it is shorter than this share of the modules'
// own (equal releases of the output envelope and the modules' give about 0.9),
// less one of the meter's 10 ms windows.
constexpr double kTailShare = 0.75;
constexpr double kTailSlack = 0.01;
} // namespace bounds

// One line per bound the figures leave; empty when they keep them all.
std::vector<std::string> Violations(const Figures& f, bankbuild::Patch::Span span);

} // namespace tv::bankmeter
