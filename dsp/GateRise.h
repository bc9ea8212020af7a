// Rise detection of the gate inputs read once per control tick.
#pragma once

// True when a connected input's value is strictly above the value it had at
// the previous tick: 0 -> 1 and 1 -> 2 rise (a note-on counter rises at every
// note), a fall or a steady value does not. The stored value follows the
// input while it is connected and stays while it is not (null). A NaN reads
// as 0, so it neither rises nor hides the next rise.
inline bool GateRises(const double* input, double& last)
{
    if (!input)
        return false;
    double v = *input;
    if (v != v)
        v = 0.0;
    const bool rise = v > last;
    last = v;
    return rise;
}
