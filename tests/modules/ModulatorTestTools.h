// Expected-value helpers of the modulator tests: the exponential stage law,
// the LFO period counter, the process-wide random sequence, stepping a rig
// (ModuleRig or ModuleTestHost) sample by sample and running its tempo clock.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/Constants.h"
#include "framework/IPlugBase.h"

namespace tv::test {

// Fraction of the remaining distance an exponential stage covers per sample
// for a stage knob x.
inline double ExpCoef(double x, double sampleRate)
{
    return std::pow(10.0, 2.3 - 4.5 * x) * std::log(10.0) / sampleRate;
}

// Samples until a level starting at `from` and heading for `target` crosses
// `edge`: the first n with target + (from - target)(1 - c)^n past the edge.
inline long Crossing(double from, double target, double edge, double c)
{
    return static_cast<long>(std::ceil(std::log((edge - target) / (from - target)) / std::log1p(-c)));
}

// Samples of one LFO period at a rate in Hz.
inline long Period(double rate, double sampleRate)
{
    return static_cast<long>(std::floor(sampleRate / rate + 0.5));
}

// Samples left in the cycle k samples after a restart (the restart sample
// itself counts the full period).
inline long CounterAfterRestart(long k, long period)
{
    return k == 0 ? period : ((period - k) % period + period) % period;
}

// The random sequence (x 16807 in unsigned 32-bit arithmetic) and the scale
// that turns a state into a value of about -1..1.
constexpr double kRandomScale = 4.6566129e-10;
inline std::int32_t NextState(std::int32_t state)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(state) * 16807u);
}

// Steps to the start of the next control block, where gate changes are seen
// (none when already there).
template <typename Rig>
void ToBlockStart(Rig& rig)
{
    while (rig.SamplesRun() % rig.BlockLength() != 0)
        rig.Step();
}

// Samples run until control output i satisfies done (at most limit samples);
// -1 when it never does.
template <typename Rig, typename Done>
long RunUntil(Rig& rig, int i, long limit, Done done)
{
    for (long n = 1; n <= limit; ++n) {
        rig.Step();
        if (done(rig.Output(kSignalMod, i)))
            return n;
    }
    return -1;
}

// Runs a ModuleTestHost's tempo clock at `tempo` beats per minute from beat 0.
template <typename Host>
void StartClock(Host& m, double tempo)
{
    ITimeInfo info;
    info.tempo = tempo;
    info.samplePos = 0.0;
    info.ppqPos = 0.0;
    m.Clock().SetTempo(info);
    m.Clock().Restart();
    m.RunClock(true);
}

} // namespace tv::test
