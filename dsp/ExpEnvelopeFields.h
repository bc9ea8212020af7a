// The exponential law of ExpEnvelope for modules that keep several envelopes
// in arrays of their own (a level, stage, target and share per envelope).
#pragma once

#include <cstdint>

#include "dsp/ExpEnvelope.h"

namespace exp_env {

// A level moved one sample toward target by the share c. Steps too small to
// matter are skipped: a level settling on 0 would otherwise end stuck in
// denormal numbers, which cost a hundred times a normal step.
inline void Approach(double& level, double target, double c)
{
    const double d = (target - level) * c;
    if (d > 1e-30 || d < -1e-30)
        level += d;
}

// One sample of a running envelope (stage above off): the move, then the
// ends. A falling stage (decay or release) that reaches 0 ends the envelope.
// True when the attack has just reached 1 (the level is set to 1): the
// caller goes on to its decay.
inline bool Step(double& level, std::int32_t& stage, double target, double c)
{
    Approach(level, target, c);
    if (stage == ExpEnvelope::kAttack) {
        if (!(level >= 1.0))
            return false;
        level = 1.0;
        return true;
    }
    if (level <= 0.0) {
        level = 0.0;
        stage = ExpEnvelope::kOff;
    }
    return false;
}

} // namespace exp_env
