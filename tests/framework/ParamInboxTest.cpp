// The host's parameter inbox between a thread that posts and one that takes
// (TSan in test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/ParamInbox.h"

namespace {

// One thread posts two parameters in turn, the higher index first, while
// another takes: each take applies a part of the postings in their order, a
// later take only later ones, and the newest comes last.
TEST(ParamInbox, APostersOrderHoldsWhileAnotherThreadTakes)
{
    constexpr int kRounds = 300000;
    ParamInbox inbox(300);
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (int k = 1; k <= kRounds; ++k) {
            inbox.Post(299, static_cast<float>(k));
            inbox.Post(0, static_cast<float>(k));
        }
        done = true;
    });
    long last = 0; // the number of the posting applied last (299 = k is 2k - 1, 0 = k is 2k)
    long disorders = 0, takes = 0;
    const auto take = [&] {
        ++takes;
        inbox.Take([&](int idx, float value) {
            const long posting = 2 * static_cast<long>(value) - (idx == 299 ? 1 : 0);
            disorders += posting <= last;
            last = posting;
        });
    };
    while (!done)
        take();
    poster.join();
    take();
    EXPECT_EQ(disorders, 0) << "in " << takes << " takes";
    EXPECT_EQ(last, 2L * kRounds);
}

} // namespace
