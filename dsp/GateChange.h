// Change detection of the envelopes' gate inputs read once per control tick.
#pragma once

enum class GateChange { kNone, kRise, kFall, kOther };

// How a connected gate moved since the last tick: above the last value is a
// rise, exactly 0 a fall, any other new value only follows. The stored value
// follows the input while it is connected and stays while it is not (null).
// A NaN reads as 0, as in GateRises: stored as such it would make every tick
// a change and hide the next rise.
inline GateChange WatchGate(const double* gate, double& last)
{
    if (!gate)
        return GateChange::kNone;
    double g = *gate;
    if (g != g)
        g = 0.0;
    if (g == last)
        return GateChange::kNone;
    const GateChange change = g > last ? GateChange::kRise : (g == 0.0 ? GateChange::kFall : GateChange::kOther);
    last = g;
    return change;
}
