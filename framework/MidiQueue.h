// A queue of MIDI messages kept sorted by sample offset.
#pragma once

#include <cstdint>
#include <vector>

struct MidiMessage {
    std::int32_t offset = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    int StatusType() const { return status >> 4; } // 0x8 .. 0xF
};

class MidiQueue {
public:
    explicit MidiQueue(int capacity = 1024) { mMessages.reserve(static_cast<std::size_t>(capacity)); }

    // Inserts after every queued message with an equal or smaller offset.
    // Allocates only when the queue is full.
    void Add(const MidiMessage& msg)
    {
        Compact();
        std::size_t i = mMessages.size();
        while (i > mRead && mMessages[i - 1].offset > msg.offset)
            --i;
        mMessages.insert(mMessages.begin() + static_cast<std::ptrdiff_t>(i), msg);
    }

    bool Empty() const { return mRead >= mMessages.size(); }
    int Size() const { return static_cast<int>(mMessages.size() - mRead); }
    MidiMessage& Peek() { return mMessages[mRead]; }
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
    // Grows the room for messages to at least capacity; queued messages stay.
    void Resize(int capacity)
    {
        Compact();
        if (capacity > 0 && static_cast<std::size_t>(capacity) > mMessages.capacity())
            mMessages.reserve(static_cast<std::size_t>(capacity));
    }
    int Capacity() const { return static_cast<int>(mMessages.capacity()); }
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
};
