// A process-wide random sequence of one modulator family (the LFO, the Dual
// LFO, the sample-and-hold): state x 16807 with 32-bit wrap-around, starting
// at 1. Plug-in objects may process on different threads, so the state is
// stepped atomically: no step is lost and no value is torn.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/OscTables.h"

class RandomSequence {
public:
    // Scales a state to -1..1.
    static constexpr double kScale = osc::kNoiseScale;

    constexpr RandomSequence() = default;
    RandomSequence(const RandomSequence&) = delete;
    RandomSequence& operator=(const RandomSequence&) = delete;

    // Steps the state and returns the new state as a signed value.
    std::int32_t Next()
    {
        std::uint32_t s = mState.load(std::memory_order_relaxed);
        while (!mState.compare_exchange_weak(s, osc::NextNoiseState(s), std::memory_order_relaxed)) {
        }
        return static_cast<std::int32_t>(osc::NextNoiseState(s));
    }
    // The next value in -1..1.
    double NextValue() { return Next() * kScale; }

private:
    std::atomic<std::uint32_t> mState{1};
};
