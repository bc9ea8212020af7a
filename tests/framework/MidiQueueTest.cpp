// A full MIDI queue makes room by what each message is worth: a value a later
// one restates goes first, a release never.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/MidiQueue.h"

namespace {

// Packs a message at the given offset, with status and two data bytes each cast to 8 bits; every
// value used here fits.
MidiMessage Msg(int offset, int status, int d1, int d2)
{
    return {offset, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2)};
}

// The queue's messages as text, "90 60 100" each, in order.
std::vector<std::string> Contents(MidiQueue& q)
{
    std::vector<std::string> out;
    // ForEach visits messages in queue order. The status is printed as two hex digits and the data
    // bytes in decimal, so Msg(0, 0x90, 60, 100) reads "90 60 100".
    q.ForEach([&](const MidiMessage& m) {
        char text[16];
        std::snprintf(text, sizeof(text), "%02X %d %d", m.status, m.data1, m.data2);
        out.push_back(text);
    });
    return out;
}

TEST(MidiQueue, AFullQueueMakesRoomByWhatAMessageIsWorth)
{
    // Each queue is sized to its queued messages, so every incoming message meets a full queue.
    struct Case {
        const char* what;
        std::vector<MidiMessage> queued; // fills the queue
        MidiMessage incoming;
        bool kept;
        std::vector<std::string> after;
    };
    // In the third case the incoming note-off evicts "B0 1 10" because the later "B0 1 20"
    // restates controller 1. In the last case all three queued messages are kept and the incoming
    // note-off is refused.
    const Case cases[] = {
        {"a wheel value merges into the latest queued one",
         {Msg(1, 0xB0, 1, 10), Msg(2, 0x90, 60, 100), Msg(3, 0xB0, 1, 20)},
         Msg(4, 0xB0, 1, 30),
         true,
         {"B0 1 10", "90 60 100", "B0 1 30"}},
        {"a value nothing restates is dropped",
         {Msg(1, 0xB0, 1, 10), Msg(2, 0x90, 60, 100), Msg(3, 0xE0, 0, 64)},
         Msg(4, 0xB0, 7, 30),
         false,
         {"B0 1 10", "90 60 100", "E0 0 64"}},
        {"a note-off takes the place of a restated value",
         {Msg(1, 0xB0, 1, 10), Msg(2, 0x90, 60, 100), Msg(3, 0xB0, 1, 20)},
         Msg(4, 0x80, 60, 0),
         true,
         {"90 60 100", "B0 1 20", "80 60 0"}},
        {"a pedal-up takes the place of the newest value",
         {Msg(1, 0xB0, 1, 10), Msg(2, 0x90, 60, 100), Msg(3, 0xE0, 0, 64)},
         Msg(4, 0xB0, 64, 0),
         true,
         {"B0 1 10", "90 60 100", "B0 64 0"}},
        {"a note-off takes the place of the newest note-on, never of a release",
         {Msg(1, 0x90, 60, 100), Msg(2, 0x90, 62, 100), Msg(3, 0x80, 60, 0)},
         Msg(4, 0x80, 62, 0),
         true,
         {"90 60 100", "80 60 0", "80 62 0"}},
        {"a note-on never takes a release's place",
         {Msg(1, 0x90, 60, 100), Msg(2, 0x80, 60, 0), Msg(3, 0xC0, 5, 0)},
         Msg(4, 0x90, 62, 100),
         false,
         {"90 60 100", "80 60 0", "C0 5 0"}},
        {"nor does a release; velocity 0 is a release",
         {Msg(1, 0x80, 60, 0), Msg(2, 0xB0, 123, 0), Msg(3, 0x90, 61, 0)},
         Msg(4, 0x80, 62, 0),
         false,
         {"80 60 0", "B0 123 0", "90 61 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiQueue q(static_cast<int>(c.queued.size()));
        for (const MidiMessage& m : c.queued)
            ASSERT_TRUE(q.Add(m));
        // Add returns false when the incoming message is refused; the queue is then left exactly
        // as it was.
        EXPECT_EQ(q.Add(c.incoming), c.kept);
        EXPECT_EQ(Contents(q), c.after);
    }
}

} // namespace
