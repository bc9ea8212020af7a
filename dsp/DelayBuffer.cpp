/*
 * Resizes, re-aims, empties and clears the ring. SetDelay places the read position relative to the
 * write position at the moment it is called, so it comes after SetSize.
 */
#include "dsp/DelayBuffer.h"

#include <algorithm>

#include "dsp/SaturatingCast.h"

void DelayBuffer::SetSize(double length)
{
    const std::int32_t size = std::max<std::int32_t>(SaturatingInt32(length), 0);
    // An unchanged size keeps the block and only zeroes it, so a reset at the same rate allocates
    // nothing.
    if (size != mSize)
        PooledVector<double>(static_cast<std::size_t>(size)).swap(mData); // the old block is freed
    else
        std::fill(mData.begin(), mData.end(), 0.0);
    mSize = size;
    mDelay = std::max<std::int32_t>(size - 1, 0);
    mWritePos = mReadPos = 0;
}

void DelayBuffer::SetDelay(std::int32_t d)
{
    if (mSize <= 0) {
        mDelay = 0;
        return;
    }
    mDelay = std::clamp<std::int32_t>(d, 0, mSize - 1);
    // The sum is computed in 64 bits because the write position plus the delay can exceed the
    // int32 range before the wrap. Example: size 8, write 5, delay 6 gives 11 - 8 = 3.
    std::int64_t read = static_cast<std::int64_t>(mWritePos) + mDelay;
    if (read >= mSize)
        read -= mSize;
    mReadPos = static_cast<std::int32_t>(read);
}

void DelayBuffer::Free()
{
    PooledVector<double>().swap(mData);
    mSize = mDelay = mWritePos = mReadPos = 0;
}

void DelayBuffer::Clear()
{
    std::fill(mData.begin(), mData.end(), 0.0);
}
