// The flood bench's paced audio thread, for its cases and others of
// tarnvale-rt-bench: host threads call the plug-in beside it.
#pragma once

#include <functional>
#include <string>

class Tarnvale;

namespace bench {

// The audio thread's calls over one case (256 frames at the plug-in's rate
// of 48 kHz, paced, a chord held).
struct FloodFigures {
    long calls = 0;
    long silent = 0;
    long longestRun = 0; // silent calls in a row
    long late = 0;       // calls over the period
    double worst = 0.0;  // ms
    double wake = 0.0;   // ms: the latest the audio thread woke for its period
    long operations = 0; // host calls in the flood
};

// One case: `threads` host threads each running `call(thread, k)` for
// k = 0, 1, ... until the case's end, beside the paced audio thread.
FloodFigures Flood(Tarnvale& plug, double seconds, int threads, const std::function<void(int, long)>& call);
void PrintFloodHeader();
void PrintFloodRow(const std::string& what, const FloodFigures& f);
// The columns' meanings and whether the audio thread had real-time priority.
void PrintFloodLegend();

} // namespace bench
