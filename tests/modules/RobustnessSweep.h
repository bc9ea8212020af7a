// The robustness sweep every module type goes through: at 32, 44.1, 48, 96
// and 192 kHz, in voice and master slots, random parameter values (within and
// at the ends of each record's range) and random modulation, then inputs of
// +-1e6, +-inf and NaN:
// - with finite inputs every output stays finite;
// - after non-finite inputs end, outputs are finite again within a few
//   control blocks (a NaN never sticks in a state);
// - processing allocates nothing once the instance is set up;
// - nothing hangs (the test program's timeout catches a hang).
#pragma once

namespace tv::test {

struct SweepOptions {
    unsigned seed = 1;
    int rounds = 12; // parameter settings per sample rate and mode
    long samplesPerRound = 2000;
    int recoveryBlocks = 4; // control blocks allowed to flush a non-finite input
};

// Runs the sweep for one type and reports failures through GoogleTest.
void RunRobustnessSweep(int type, const SweepOptions& options = {});

} // namespace tv::test
