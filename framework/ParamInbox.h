// The host's parameter changes, posted by any thread without the plug-in lock
// and taken by the next holder of the lock (PluginMutex's arrival work): a
// host that automates in a tight loop, from several threads, never holds the
// lock the audio thread waits for. Each parameter keeps only the newest value
// posted before it is taken, as a process call would have heard only the
// newest, and a take applies the parameters in the order of those newest
// postings, as the host made them: the change handler hears which came last
// (MIDI learn binds it).
//
// Order: every posting draws a ticket from one counter and stores it with its
// value in one word, replacing the parameter's older posting; a take sorts
// the words by ticket. A parameter posted twice around another (A, B, A) is
// applied after it (B, A): the host's last word on A came after its word on
// B, and the first was replaced before anyone heard it.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

class ParamInbox {
public:
    explicit ParamInbox(int count)
        : mCount(count > 0 ? count : 0), mPosted(std::make_unique<std::atomic<std::uint64_t>[]>(Size(mCount))),
          mTaken(std::make_unique<Taken[]>(Size(mCount)))
    {
        for (int i = 0; i < mCount; ++i)
            mPosted[Size(i)].store(0, std::memory_order_relaxed);
    }

    // Any thread: never waits, never allocates. Out-of-range indices are
    // dropped.
    void Post(int idx, float value)
    {
        if (idx < 0 || idx >= mCount)
            return;
        // Odd tickets: no posting is the empty word 0.
        const std::uint32_t ticket = mTickets.fetch_add(2, std::memory_order_acq_rel) | 1u;
        mPosted[Size(idx)].store(std::uint64_t{ticket} << 32 | std::bit_cast<std::uint32_t>(value),
                                 std::memory_order_release);
        mAny.store(true, std::memory_order_release);
    }

    // One taker at a time (the lock's holder): apply(index, value) for each
    // parameter posted since the last take, oldest posting first, without
    // allocating. A posting that draws its ticket once the take has begun is
    // left for the next take, so a thread's later posting is never applied
    // before its earlier one that was still on its way.
    template <class Apply>
    void Take(Apply apply)
    {
        if (!mAny.load(std::memory_order_acquire) || !mAny.exchange(false, std::memory_order_acq_rel))
            return;
        const std::uint32_t next = mTickets.load(std::memory_order_acquire);
        int n = 0;
        bool later = false;
        for (int i = 0; i < mCount; ++i) {
            std::atomic<std::uint64_t>& slot = mPosted[Size(i)];
            std::uint64_t word = slot.load(std::memory_order_acquire);
            // Ages count back from the next ticket (they wrap): one drawn
            // since reads as aged beyond kOldestAge.
            while (word != 0) {
                const std::uint32_t age = next - static_cast<std::uint32_t>(word >> 32);
                if (age > kOldestAge) {
                    later = true;
                    break;
                }
                if (slot.compare_exchange_weak(word, 0, std::memory_order_acq_rel, std::memory_order_acquire)) {
                    mTaken[Size(n++)] = {age, i, std::bit_cast<float>(static_cast<std::uint32_t>(word))};
                    break;
                }
            }
        }
        if (later)
            mAny.store(true, std::memory_order_release);
        std::sort(mTaken.get(), mTaken.get() + n, [](const Taken& a, const Taken& b) { return a.age > b.age; });
        for (int k = 0; k < n; ++k)
            apply(mTaken[Size(k)].idx, mTaken[Size(k)].value);
    }

private:
    struct Taken {
        std::uint32_t age;
        int idx;
        float value;
    };
    // The most a posting drawn before the take began is taken to be aged: one
    // left untaken while 2^30 others were posted (no lock taken meanwhile)
    // waits for as many again.
    static constexpr std::uint32_t kOldestAge = std::uint32_t{1} << 31;

    static std::size_t Size(int n) { return static_cast<std::size_t>(n); }

    const int mCount;
    std::unique_ptr<std::atomic<std::uint64_t>[]> mPosted; // ticket << 32 | value bits; 0: none
    std::unique_ptr<Taken[]> mTaken;                       // the take's postings, sorted in place
    std::atomic<std::uint32_t> mTickets{0};
    std::atomic<bool> mAny{false}; // some parameter may be posted
};
