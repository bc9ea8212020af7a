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

// A posting that races a take (its ticket drawn once the take began) is left
// for the next take, and the inbox says so: the next take hears it without
// any later posting. Each round one thread posts once while this one takes
// (its own posting keeps the take scanning), then takes once more alone.
TEST(ParamInbox, APostingThatRacesATakeIsHeardAtTheNext)
{
    constexpr int kRounds = 3000;
    ParamInbox inbox(300);
    std::atomic<int> round{0};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        for (int r = 1; r <= kRounds; ++r) {
            while (round.load() != r)
                std::this_thread::yield();
            inbox.Post(299, static_cast<float>(r));
            posted = r;
        }
    });
    int unheard = 0;
    for (int r = 1; r <= kRounds; ++r) {
        float heard = 0.0f;
        const auto take = [&] {
            inbox.Take([&](int idx, float value) {
                if (idx == 299)
                    heard = value;
            });
        };
        round = r;
        while (posted.load() != r) {
            inbox.Post(0, 1.0f);
            take();
        }
        take();
        unheard += heard != static_cast<float>(r);
    }
    poster.join();
    EXPECT_EQ(unheard, 0) << "of " << kRounds << " rounds";
}

} // namespace
