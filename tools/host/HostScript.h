// A host's calls written down: for each process call the program the host
// sets before it, the MIDI events it sends, a pause before it and its
// length; played through a TestHost as a host would make them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/host/TestHost.h"

namespace tv::test {

inline MidiMessage ProgramChange(int delta, int program)
{
    return {delta, {0xC0, static_cast<std::uint8_t>(program)}};
}
inline MidiMessage NoteOn(int delta, int key, int velocity = 100)
{
    return {delta, {0x90, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)}};
}
inline MidiMessage NoteOff(int delta, int key)
{
    return {delta, {0x80, static_cast<std::uint8_t>(key), 0}};
}
inline MidiMessage SustainPedal(int delta, bool down)
{
    return {delta, {0xB0, 64, static_cast<std::uint8_t>(down ? 127 : 0)}};
}

struct ScriptCall {
    int program = -1; // effSetProgram before the call; -1: none
    std::vector<MidiMessage> events;
    int pauseMs = 0; // the host rests this long before the call
    int frames = 0;  // 0: the script's block size
    int lateUs = 0;  // paced: the call wakes this late, the next on time
};

// A call's events in the order of their offsets, as a host sends them.
void SortByDelta(std::vector<MidiMessage>& events);

// Makes the calls of `frames` (unless a call says otherwise); after each,
// `each` with its index. The left output of all of them, unless not kept.
std::vector<float> PlayScript(TestHost& host, const std::vector<ScriptCall>& calls, int frames,
                              const std::function<void(std::size_t)>& each = nullptr, bool keep = true);

} // namespace tv::test
