// The robustness sweep every module type goes through: at 32, 44.1, 48, 96
// and 192 kHz, in voice and master slots, random parameter values (within and
// at the ends of each record's range) and random modulation, then inputs of
// +-1e6, +-inf and NaN:
// - with finite inputs every output stays finite;
// - after non-finite inputs end, outputs are finite again within a few
//   control blocks (a NaN never sticks in a state);
// - processing allocates nothing once the instance is set up;
// - nothing hangs (the test program's timeout catches a hang).
// A type with a run version goes through it again in runs, one voice, two
// and four side by side: every value of every run is finite, whatever the
// inputs, and the runs allocate nothing.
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

// Silence in, silence out: with every input at 0 and the default settings, in
// a voice and a master slot at 48 kHz, the audio outputs (and the control
// outputs when checkControl) stay within 1e-9 of 0 once a start transient
// has had a quarter second to die away (the filters' denormal guard leaves
// traces near 1e-13). Gate and sync outputs are not checked: a comparator
// at its threshold gives a gate without input.
void CheckSilenceGivesSilence(int type, bool checkControl);

// Reset is deterministic: two fresh instances with the same settings (random
// ones, or the defaults) and the same random inputs, run side by side,
// publish the same outputs sample for sample.
void CheckFreshInstancesRenderAlike(int type, bool randomSettings, unsigned seed = 1);

} // namespace tv::test
