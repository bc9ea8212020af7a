// A pitch glide counted in control ticks, shared by the voices and by the
// engine pitch of the master modules.
#pragma once

#include <cmath>

struct Glide {
    int target = 0;     // FinePitch the glide ends on
    int ticksLeft = 0;  // control ticks until it ends
    double value = 0.0; // current glided pitch in 1/128 semitone
    double step = 0.0;  // added per control tick

    // Starts towards a new target: glides over glideTime seconds when glide is
    // true and the time gives at least one tick, else jumps there.
    void Start(int newTarget, double glideTime, bool glide)
    {
        target = newTarget;
        ticksLeft = glide ? static_cast<int>(glideTime * 1000.0) : 0;
        if (glide && ticksLeft >= 1) {
            step = (target - value) / (glideTime * 1000.0);
        } else {
            ticksLeft = 0;
            value = target;
            step = 0.0;
        }
    }

    void Tick()
    {
        if (ticksLeft > 0) {
            --ticksLeft;
            value += step;
            if (ticksLeft == 0)
                value = target;
        }
    }

    // floor(bend × range + glided pitch), saturated to the int range.
    int Pitch(double bend, double range) const
    {
        const double p = std::floor(bend * range + value);
        if (p > 2147483647.0)
            return 2147483647;
        if (!(p >= -2147483648.0))
            return p != p ? 0 : -2147483647 - 1;
        return static_cast<int>(p);
    }
};
