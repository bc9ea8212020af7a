// A bounded queue of MIDI messages kept sorted by sample offset. Its room is
// set outside processing (Resize); adding never allocates: a full queue drops
// the newest message.
#pragma once

#include <cstdint>
#include <vector>

struct MidiMessage {
    std::int32_t offset = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    // Samples a queued message waits beyond its offset (rounding it to the
    // nearest block start); the queue sorts by offset alone.
    std::int32_t lag = 0;
    // Tells one queued program change from another (0: not numbered).
    std::uint32_t serial = 0;

    int StatusType() const { return status >> 4; } // 0x8 .. 0xF
};

class MidiQueue {
public:
    explicit MidiQueue(int capacity = 1024) { Resize(capacity); }

    // Inserts after every queued message with an equal or smaller offset, so
    // messages of one offset keep the order they came in. False when full.
    bool Add(const MidiMessage& msg)
    {
        Compact();
        if (mMessages.size() >= mCapacity)
            return false;
        std::size_t i = mMessages.size();
        mMessages.push_back(msg); // within the reserved room
        for (; i > 0 && mMessages[i - 1].offset > msg.offset; --i)
            mMessages[i] = mMessages[i - 1];
        mMessages[i] = msg;
        return true;
    }

    bool Empty() const { return mRead >= mMessages.size(); }
    int Size() const { return static_cast<int>(mMessages.size() - mRead); }
    MidiMessage& Peek() { return mMessages[mRead]; }
    // The i-th queued message, 0 the head.
    MidiMessage& At(int i) { return mMessages[mRead + static_cast<std::size_t>(i)]; }
    void Remove()
    {
        if (mRead < mMessages.size())
            ++mRead;
        if (mRead >= mMessages.size()) {
            mMessages.clear();
            mRead = 0;
        }
    }
    // Applies f to every queued message.
    template <typename F>
    void ForEach(F f)
    {
        for (std::size_t i = mRead; i < mMessages.size(); ++i)
            f(mMessages[i]);
    }
    // Room for at least `capacity` messages; queued messages stay. Allocates:
    // never call it while processing.
    void Resize(int capacity)
    {
        Compact();
        if (capacity > 0 && static_cast<std::size_t>(capacity) > mCapacity) {
            mCapacity = static_cast<std::size_t>(capacity);
            mMessages.reserve(mCapacity);
        }
    }
    int Capacity() const { return static_cast<int>(mCapacity); }
    void Clear()
    {
        mMessages.clear();
        mRead = 0;
    }

private:
    void Compact()
    {
        if (mRead > 0) {
            mMessages.erase(mMessages.begin(), mMessages.begin() + static_cast<std::ptrdiff_t>(mRead));
            mRead = 0;
        }
    }

    std::vector<MidiMessage> mMessages;
    std::size_t mRead = 0;
    std::size_t mCapacity = 0;
};
