// The host's parameter changes, posted by any thread without the plug-in lock
// and taken by the next holder of the lock (PluginMutex's arrival work): a
// host that automates in a tight loop, from several threads, never holds the
// lock the audio thread waits for. Each parameter keeps only the newest value
// posted before it is taken, as a process call would have heard only the
// newest.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class ParamInbox {
public:
    explicit ParamInbox(int count)
        : mCount(count > 0 ? count : 0), mValues(std::make_unique<std::atomic<float>[]>(Size(mCount))),
          mPosted(std::make_unique<std::atomic<std::uint64_t>[]>(Size(Words()))), mAny(false)
    {
        for (int i = 0; i < mCount; ++i)
            mValues[Size(i)].store(0.0f, std::memory_order_relaxed);
        for (int w = 0; w < Words(); ++w)
            mPosted[Size(w)].store(0, std::memory_order_relaxed);
    }

    // Any thread: never waits, never allocates. Out-of-range indices are
    // dropped.
    void Post(int idx, float value)
    {
        if (idx < 0 || idx >= mCount)
            return;
        mValues[Size(idx)].store(value, std::memory_order_relaxed);
        mPosted[Size(idx / 64)].fetch_or(std::uint64_t{1} << (idx % 64), std::memory_order_release);
        mAny.store(true, std::memory_order_release);
    }

    // apply(index, value) for each parameter posted since the last take, in
    // index order. A value posted meanwhile is taken now or at the next take.
    template <class Apply>
    void Take(Apply apply)
    {
        if (!mAny.load(std::memory_order_acquire) || !mAny.exchange(false, std::memory_order_acq_rel))
            return;
        for (int w = 0; w < Words(); ++w) {
            std::uint64_t bits = mPosted[Size(w)].exchange(0, std::memory_order_acquire);
            while (bits) {
                const int idx = w * 64 + __builtin_ctzll(bits);
                bits &= bits - 1;
                apply(idx, mValues[Size(idx)].load(std::memory_order_relaxed));
            }
        }
    }

private:
    static std::size_t Size(int n) { return static_cast<std::size_t>(n); }
    int Words() const { return (mCount + 63) / 64; }

    const int mCount;
    std::unique_ptr<std::atomic<float>[]> mValues;
    std::unique_ptr<std::atomic<std::uint64_t>[]> mPosted; // a bit for each parameter posted
    std::atomic<bool> mAny;                                // some bit may be set
};
