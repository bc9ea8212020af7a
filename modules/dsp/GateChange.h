// Change detection of the envelopes' gate inputs read once per control tick.
#pragma once

enum class GateChange { kNone, kRise, kFall, kOther };

// How a connected gate moved since the last tick: above the last value is a
// rise, exactly 0 a fall, any other new value only follows. The stored value
// follows the input while it is connected and stays while it is not (null).
inline GateChange WatchGate(const double* gate, double& last)
{
    if (!gate || *gate == last)
        return GateChange::kNone;
    const double g = *gate;
    const GateChange change = g > last ? GateChange::kRise : (g == 0.0 ? GateChange::kFall : GateChange::kOther);
    last = g;
    return change;
}
