// A bounded queue of MIDI messages kept sorted by sample offset. Its room is
// set outside processing (Resize); adding never allocates. A full queue makes
// room by what each message is worth (MakeRoom): a release is never dropped,
// so a full queue never leaves a note or the pedal stuck.
#pragma once

#include <bitset>
#include <cstddef>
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
    // messages of one offset keep the order they came in. False when the
    // message was dropped for want of room (a value merged into a queued one
    // is not dropped).
    bool Add(const MidiMessage& msg)
    {
        Compact();
        if (mMessages.size() >= mCapacity) {
            const Room room = MakeRoom(msg);
            if (room != Room::kFreed)
                return room == Room::kMerged;
        }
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
    const MidiMessage& At(int i) const { return mMessages[mRead + static_cast<std::size_t>(i)]; }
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
    // What a message is worth to a full queue, least first.
    enum class Worth {
        kValue, // a controller, bend or pressure value: a later one restates it
        kStart, // a note-on or the pedal down: dropped, a note is lost, never stuck
        kEnd,   // a release, all notes off or a program change: never dropped
    };
    static Worth WorthOf(const MidiMessage& m)
    {
        switch (m.StatusType()) {
        case 0x8:
        case 0xC:
            return Worth::kEnd;
        case 0x9:
            return m.data2 > 0 ? Worth::kStart : Worth::kEnd;
        case 0xB:
            if (m.data1 == 64)
                return m.data2 > 0 ? Worth::kStart : Worth::kEnd;
            return m.data1 >= 120 ? Worth::kEnd : Worth::kValue;
        default:
            return Worth::kValue;
        }
    }
    // Which value a value message sets: one controller or key's pressure,
    // the bend or the channel's pressure, on any channel (0 .. 3 x 128).
    static std::size_t ValueKey(const MidiMessage& m)
    {
        switch (m.StatusType()) {
        case 0xB:
            return m.data1 & 0x7F;
        case 0xA:
            return 128 + (m.data1 & 0x7F);
        case 0xE:
            return 256;
        default:
            return 257;
        }
    }

    // Frees one place for `incoming` (the queue is full and compacted), or
    // merges it, or finds it is the one to drop. A value restates the
    // latest queued value it sets (merged in its place: the final value
    // stays); a message worth more frees the place of a value a later one
    // restates, else of the newest value, else, for a release, of the newest
    // note-on. Merging never moves messages; a freed place moves the ones
    // after it once.
    enum class Room { kFreed, kMerged, kNone };
    Room MakeRoom(const MidiMessage& incoming)
    {
        const Worth worth = WorthOf(incoming);
        const std::size_t n = mMessages.size();
        if (worth == Worth::kValue) {
            for (std::size_t i = n; i-- > 0;)
                if (WorthOf(mMessages[i]) == Worth::kValue && ValueKey(mMessages[i]) == ValueKey(incoming)) {
                    mMessages[i].status = incoming.status;
                    mMessages[i].data1 = incoming.data1;
                    mMessages[i].data2 = incoming.data2;
                    return Room::kMerged;
                }
            return Room::kNone;
        }
        std::bitset<258> later;
        std::size_t newestValue = n, newestStart = n;
        for (std::size_t i = n; i-- > 0;) {
            const Worth w = WorthOf(mMessages[i]);
            if (w == Worth::kStart && newestStart == n)
                newestStart = i;
            if (w != Worth::kValue)
                continue;
            const std::size_t key = ValueKey(mMessages[i]);
            if (later[key])
                return Erase(i);
            later[key] = true;
            if (newestValue == n)
                newestValue = i;
        }
        if (newestValue < n)
            return Erase(newestValue);
        if (worth == Worth::kEnd && newestStart < n)
            return Erase(newestStart);
        return Room::kNone;
    }
    Room Erase(std::size_t i)
    {
        mMessages.erase(mMessages.begin() + static_cast<std::ptrdiff_t>(i)); // no allocation
        return Room::kFreed;
    }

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
