// A host's note-on, delivered at once: the tools and benchmarks that drive a
// plug-in object directly hold a note this way.
#pragma once

#include "framework/vst/VstAbi.h"

namespace vst {

inline void SendNoteOn(Effect* effect, int key, int velocity = 100)
{
    MidiEvent ev{};
    ev.type = kEventMidi;
    ev.byteSize = sizeof(MidiEvent);
    ev.midiData[0] = static_cast<char>(0x90);
    ev.midiData[1] = static_cast<char>(key);
    ev.midiData[2] = static_cast<char>(velocity);
    Events events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<Event*>(&ev);
    effect->dispatcher(effect, kProcessEvents, 0, 0, &events, 0.0f);
}

} // namespace vst
