// A bounded lock-free queue between one producing and one consuming thread.
// Its room is made at construction: pushing and popping never allocate (the
// element's own move assignment aside), so the audio thread can be either
// end.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

template <typename T, std::size_t Capacity>
class SpscRing {
public:
    // Producer: false when full (the element stays with the caller).
    bool Push(T&& item)
    {
        const std::size_t tail = mTail.load(std::memory_order_relaxed);
        if (tail - mHead.load(std::memory_order_acquire) >= Capacity)
            return false;
        mItems[tail % Capacity] = std::move(item);
        mTail.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Consumer: false when empty.
    bool Pop(T& out)
    {
        const std::size_t head = mHead.load(std::memory_order_relaxed);
        if (head == mTail.load(std::memory_order_acquire))
            return false;
        out = std::move(mItems[head % Capacity]);
        mHead.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer: the next element, or null when empty.
    const T* Front() const
    {
        const std::size_t head = mHead.load(std::memory_order_relaxed);
        if (head == mTail.load(std::memory_order_acquire))
            return nullptr;
        return &mItems[head % Capacity];
    }
    bool Empty() const { return mHead.load(std::memory_order_acquire) == mTail.load(std::memory_order_acquire); }

private:
    std::array<T, Capacity> mItems{};
    std::atomic<std::size_t> mTail{0};
    std::atomic<std::size_t> mHead{0};
};
