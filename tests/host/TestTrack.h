// A track for a plug-in's input, as a host gives an effect: eighth-note bass,
// a kick on the beats and off-beat hats at 120 BPM, about -18 LUFS, no DC.
#pragma once

#include <array>
#include <vector>

namespace tv::test {

std::array<std::vector<float>, 2> TestTrack(double rate, double seconds);

} // namespace tv::test
