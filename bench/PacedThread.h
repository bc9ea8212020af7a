// A host's audio thread for the benches: real-time priority where the
// system allows it, one call a period as an audio interface paces it.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace bench {

// Puts the calling thread at real-time priority; false where not permitted.
inline bool MakeRealTime(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

// Runs call() once a period until `stop`. A late call does not make the next
// ones early (the interface would have dropped a period). Returns the latest
// the thread woke for a period, in ms: the machine's own stall.
template <typename Call>
double RunPaced(std::chrono::duration<double> period, const std::atomic<bool>& stop, Call&& call)
{
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(period);
    auto next = Clock::now();
    double latestWake = 0.0;
    while (!stop.load(std::memory_order_relaxed)) {
        call();
        next += step;
        const auto now = Clock::now();
        if (next < now) {
            next = now;
            continue;
        }
        std::this_thread::sleep_until(next);
        latestWake = std::max(latestWake, std::chrono::duration<double, std::milli>(Clock::now() - next).count());
    }
    return latestWake;
}

} // namespace bench
