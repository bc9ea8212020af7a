// tarnvale-bench sections: each file of bench/ registers the figures it
// prints, and the program runs the sections in order.
//
//   void PrintReverbFigures(const BenchContext& c) { ... }
//   TV_BENCH_SECTION(50, "Reverb", PrintReverbFigures);
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPlug.h"

struct BenchContext {
    double seconds = 4.0; // audio seconds rendered per measurement
};

using BenchFn = void (*)(const BenchContext&);

// Adds a section; order sorts them (lower first).
bool RegisterBenchSection(int order, const char* name, BenchFn fn);

#define TV_BENCH_SECTION(order, name, fn)                                                                              \
    [[maybe_unused]] static const bool tvBenchRegistered_##fn = RegisterBenchSection(order, name, fn)

namespace bench {

using Clock = std::chrono::steady_clock;

// Sets a parameter of the signed index space from a plain value, as the
// change handler would.
void SetParam(Tarnvale& plug, int index, double plain);
// Points a voice slot's selector at a source of the voice list, by id.
void Select(Tarnvale& plug, int slot, int selector, std::int32_t sourceId, int kind);
// Nanoseconds per instance and sample of a type: 64 voice instances in slot 0
// (or, master, the slot's one master instance), every input connected to a
// fixed feed, run as the engine runs them. setUp may set parameters first.
// runs: 1, the voice instances process runs of a control block, as a voice
// whose modules all have run versions does; 4, in groups of four voices, as
// the engine renders such voices; 0 when the type has no run version.
double InstanceCost(int type, double seconds, bool master = false, void (*setUp)(Tarnvale&, int slot) = nullptr,
                    int runs = 0);
// A host's process call of `frames` on silent stereo inputs into scratch
// outputs.
class ProcessCall {
public:
    ProcessCall(vst::Effect* effect, int frames);
    void operator()() { mEffect->processDoubleReplacing(mEffect, mIn, mOut, mFrames); }

private:
    vst::Effect* mEffect;
    int mFrames;
    std::vector<double> mBuffers[4];
    double* mIn[2];
    double* mOut[2];
};
// Seconds per call of f, over n calls after a warm-up.
template <typename F>
double TimePerCall(long n, F f)
{
    for (long i = 0; i < n / 10 + 1; ++i)
        f();
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < n; ++i)
        f();
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(n);
}
std::string Fixed(double v, int decimals);
std::string Pad(std::string s, std::size_t width, bool left = false);

} // namespace bench
