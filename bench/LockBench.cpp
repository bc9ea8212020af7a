// The audio thread's worst wait: process calls of 256 frames at 48 kHz on one
// thread while another thread sets bank and program chunks and changes
// programs, as a host does when a project loads or the user browses programs.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/Bench.h"
#include "core/Tarnvale.h"

namespace {

using namespace bench;

struct Figures {
    double median, p999, worst;
    std::size_t calls;
};

// Times process calls at a host's pace while `busy` (if any) runs beside.
template <typename F>
Figures TimeCalls(long calls, double budget, F call)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(calls));
    for (long i = 0; i < calls; ++i) {
        const Clock::time_point start = Clock::now();
        call();
        const double used = std::chrono::duration<double>(Clock::now() - start).count();
        times.push_back(used);
        // Keep the calls at the pace of a host, leaving the other thread room.
        if (used < budget)
            std::this_thread::sleep_for(std::chrono::duration<double>(budget - used));
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times[static_cast<std::size_t>(q * (times.size() - 1))] * 1e3; };
    return {at(0.5), at(0.999), times.back() * 1e3, times.size()};
}

void PrintLockFigures(const BenchContext& c)
{
    constexpr int kFrames = 256;
    std::unique_ptr<Tarnvale> plug = MakePlug(kRate, kFrames);
    vst::Effect* e = plug->GetEffect();
    // The bank and one program as a host saved them.
    void* data = nullptr;
    const auto bankSize = e->dispatcher(e, vst::kGetChunk, 0, 0, &data, 0.0f);
    const std::vector<char> bank(static_cast<char*>(data), static_cast<char*>(data) + bankSize);
    const auto programSize = e->dispatcher(e, vst::kGetChunk, 1, 0, &data, 0.0f);
    const std::vector<char> program(static_cast<char*>(data), static_cast<char*>(data) + programSize);

    std::vector<double> in(kFrames, 0.0), outL(kFrames), outR(kFrames);
    double* ins[2] = {in.data(), in.data()};
    double* outs[2] = {outL.data(), outR.data()};
    const auto call = [&] { e->processDoubleReplacing(e, ins, outs, kFrames); };
    const double budget = kFrames / kRate;

    const long calls = static_cast<long>(c.seconds * kRate / kFrames) * 4 + 200;
    const Figures quiet = TimeCalls(calls, budget, call);

    std::atomic<bool> stop{false};
    std::atomic<long> operations{0};
    std::thread host([&] {
        int k = 0;
        while (!stop.load()) {
            switch (k++ % 3) {
            case 0:
                e->dispatcher(e, vst::kSetChunk, 0, static_cast<vst::intptr>(bank.size()),
                              const_cast<char*>(bank.data()), 0.0f);
                break;
            case 1:
                e->dispatcher(e, vst::kSetChunk, 1, static_cast<vst::intptr>(program.size()),
                              const_cast<char*>(program.data()), 0.0f);
                break;
            default:
                e->dispatcher(e, vst::kSetProgram, 0, k % 6, nullptr, 0.0f);
                break;
            }
            operations.fetch_add(1);
        }
    });
    const Figures busy = TimeCalls(calls, budget, call);
    stop = true;
    host.join();
    std::printf("Process calls of %d frames at %s Hz (times in ms)\n", kFrames, Fixed(kRate, 0).c_str());
    std::printf("                                  median   99.9 %%    worst\n");
    for (const auto& [what, f] : {std::pair{"alone", quiet}, std::pair{"beside chunk and program loads", busy}})
        std::printf("  %s%s%s%s\n", Pad(what, 31).c_str(), Pad(Fixed(f.median, 3), 8, true).c_str(),
                    Pad(Fixed(f.p999, 3), 9, true).c_str(), Pad(Fixed(f.worst, 3), 9, true).c_str());
    std::printf("  host operations beside: %ld (goal: worst under 1 ms)\n", operations.load());
}
TV_BENCH_SECTION(40, "lock", PrintLockFigures);

} // namespace
