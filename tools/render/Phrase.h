// The phrase played when no MIDI file is given.
#pragma once

#include "tools/smf/MidiFile.h"

namespace tv::render {

// About eight seconds at 120 beats per minute: four bars of chords under a
// melody on MIDI channel 1, with slightly spread note starts.
smf::MidiFile BuiltInPhrase();

} // namespace tv::render
