/*
 * Plays a list of ScriptCall records through a TestHost, one process call each. Before each call
 * it applies, in order, the call's pause, late wake, program change and MIDI events. It can also
 * collect the first output channel of every call into one vector.
 */
#include "tools/host/HostScript.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tv::test {

void SortByDelta(std::vector<MidiMessage>& events)
{
    // A stable sort keeps events with equal offsets in their given order, for example a note-off
    // before a note-on at the same delta.
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.delta < b.delta; });
}

std::vector<float> PlayScript(TestHost& host, const std::vector<ScriptCall>& calls, int frames,
                              const std::function<void(std::size_t)>& each, bool keep)
{
    std::vector<float> out;
    if (keep) { // made before the calls: a paced host does not allocate between them
        // Sums each call's own length, or the script's frames where a call says 0.
        std::size_t total = 0;
        for (const ScriptCall& c : calls)
            total += static_cast<std::size_t>(c.frames > 0 ? c.frames : frames);
        out.reserve(total);
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const ScriptCall& c = calls[i];
        if (c.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        // Set before Process, so the late wake applies to this call's period wait.
        if (c.lateUs > 0)
            host.WakeLate(std::chrono::microseconds(c.lateUs));
        // The program is changed before the MIDI is sent, so the events reach the new program.
        if (c.program >= 0)
            host.SetProgram(c.program);
        if (!c.events.empty())
            host.SendMidi(c.events);
        host.Process(c.frames > 0 ? c.frames : frames);
        // Output(0) is read right after its Process, before the next call replaces the buffer.
        if (keep)
            out.insert(out.end(), host.Output(0).begin(), host.Output(0).end());
        if (each)
            each(i);
    }
    return out;
}

} // namespace tv::test
