// The exponential segments the envelopes share (the voices' output envelope
// and the Envelope module): each sample the level moves a fixed share, the
// coefficient, of the way to its target. The attack aims past 1 and the
// release past 0, so both end in a finite time.
#pragma once

#include <cmath>
#include <cstdint>

struct ExpEnvelope {
    enum Stage : std::int32_t { kOff = 0, kAttack = 1, kDecay = 2, kRelease = 3 };
    static constexpr double kAttackTarget = 10.0 / 9.0;
    static constexpr double kReleaseTarget = -1.0 / 9.0;

    // The share per sample of a stage knob x: a full stage takes about
    // 10^(4.5 x - 2.3) seconds; rateFactor is ln 10 / sample rate.
    static double Coefficient(double x, double rateFactor) { return std::pow(10.0, 2.3 - 4.5 * x) * rateFactor; }

    void Attack(double share)
    {
        stage = kAttack;
        target = kAttackTarget;
        coefficient = share;
    }
    void Decay(double share, double sustain)
    {
        stage = kDecay;
        target = sustain;
        coefficient = share;
    }
    void Release(double share)
    {
        stage = kRelease;
        target = kReleaseTarget;
        coefficient = share;
    }
    // The move of one sample, without the stage ends.
    void Move() { level += (target - level) * coefficient; }
    // True when the attack has reached 1 (the level is set to 1; the caller
    // goes on to the decay).
    bool AttackEnded()
    {
        if (level < 1.0)
            return false;
        level = 1.0;
        return true;
    }
    // True when the decay or release has reached 0 (the envelope is off).
    bool Ended()
    {
        if (level > 0.0)
            return false;
        level = 0.0;
        stage = kOff;
        return true;
    }

    double level = 0.0;
    double target = 0.0;
    double coefficient = 0.0;
    Stage stage = kOff;
};
