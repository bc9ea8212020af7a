// Per-tick scripts for modules that work once per control block: row t sets
// the inputs of control tick t, and the record of row t is what that tick
// computed (its gate pulses and its value), which every reader sees during
// the next block.
//
//   ModuleTestHost m(kTypeSequencer);
//   double& clock = m.Connect(Sequencer::kClock);
//   const double clocks[] = {0, 1, 0, 1};
//   auto seen = RunScript(m, 4, [&](std::size_t t) { clock = clocks[t]; }, kSignalMod);
//   EXPECT_EQ(seen[1].pulses, "C2"); // Clock and Step 2, by their output letters
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ModuleDescriptor.h"
#include "modules/ModuleTestHost.h"

namespace tv::test {

struct TickRecord {
    std::string pulses; // letters of the gate outputs the tick set, in output order
    double value = 0.0; // output 0 of the value kind the tick computed
};

// The letters of the gate outputs whose published value is not 0, leaving
// out those whose letter is in `skip`.
inline std::string GateLetters(ModuleTestHost& m, const std::string& skip = "")
{
    std::string s;
    const char* letters = m.Descriptor().GetOutputLetters(kSignalGate);
    for (int i = 0; i < m.Descriptor().gateOutputs; ++i)
        if (m.Output(kSignalGate, i) != 0.0 && skip.find(letters[i]) == std::string::npos)
            s += letters[i];
    return s;
}

// Runs whole control blocks (the tick, then the block's samples).
inline void RunBlocks(ModuleTestHost& m, long blocks)
{
    for (long n = blocks * m.BlockLength(); n > 0; --n)
        m.Step();
}

// Runs `ticks` control blocks, set(t) giving the inputs before tick t, and
// one block more (inputs unchanged) to read the last tick's results: that
// block's own tick is run but not recorded. Starts and ends at a block start. valueKind: the kind of output 0 to record
// (kSignalNone for none).
inline std::vector<TickRecord> RunScript(ModuleTestHost& m, std::size_t ticks,
                                         const std::function<void(std::size_t)>& set, int valueKind = kSignalNone,
                                         const std::string& skip = "")
{
    std::vector<TickRecord> seen;
    for (std::size_t t = 0; t <= ticks; ++t) {
        if (t < ticks)
            set(t);
        RunBlocks(m, 1);
        if (t > 0)
            seen.push_back({GateLetters(m, skip), valueKind != kSignalNone ? m.Output(valueKind) : 0.0});
    }
    return seen;
}

} // namespace tv::test
