// Ring buffer of doubles with an integer delay, shared by the dual delay
// line, the reverb and the modulation delay. Both positions move down by one
// per step and wrap from -1 to size - 1, so the value at the read position is
// the one written `delay` steps earlier. Per sample a user reads, writes and
// steps; a user that keeps nothing in the line for a while does not step it.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/BlockPool.h"

class DelayBuffer {
public:
    // Allocates, so only at set-up or on a sample-rate change. The ring is
    // emptied and holds `length` samples truncated toward zero (none for a
    // negative or NaN length); delay = size - 1 and both positions are 0. Until
    // SetDelay the read position equals the write position: a user that reads
    // before it writes gets a delay of the whole size, one that writes first
    // gets none.
    void SetSize(double length);

    // delay = d clamped to 0..size - 1 (0 while the ring is empty); the read
    // position moves to write position + delay, wrapped.
    void SetDelay(std::int32_t d);

    // Releases the samples; the ring is empty until the next SetSize.
    void Free();

    // Every sample to 0; positions and delay stay.
    void Clear();

    // 0 while the ring is empty.
    double Read() const { return mSize > 0 ? mData[static_cast<std::size_t>(mReadPos)] : 0.0; }
    void Write(double x)
    {
        if (mSize > 0)
            mData[static_cast<std::size_t>(mWritePos)] = x;
    }
    void Step()
    {
        if (mSize <= 0)
            return;
        if (--mWritePos < 0)
            mWritePos = mSize - 1;
        if (--mReadPos < 0)
            mReadPos = mSize - 1;
    }

    std::int32_t Size() const { return mSize; }
    std::int32_t Delay() const { return mDelay; }
    std::int32_t ReadPosition() const { return mReadPos; }
    std::int32_t WritePosition() const { return mWritePos; }

private:
    PooledVector<double> mData;
    std::int32_t mSize = 0;
    std::int32_t mDelay = 0;
    std::int32_t mWritePos = 0;
    std::int32_t mReadPos = 0;
};
