// Standard MIDI File reader: formats 0 and 1, running status, tempo changes
// and SMPTE time division; all tracks merged into one timed event list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tv::smf {

struct Event {
    std::uint64_t tick = 0;
    double seconds = 0.0;
    int track = 0;
    std::vector<std::uint8_t> bytes; // a channel message, or 0xF0 followed by the SysEx data
};

struct TempoChange {
    double seconds = 0.0;
    double quarters = 0.0; // position in quarter notes where this tempo starts
    std::uint32_t microsPerQuarter = 500000;
};

struct MidiFile {
    int format = 0;
    int trackCount = 0;
    int ticksPerQuarter = 0;         // 0 when the file counts SMPTE frames
    double secondsPerTick = 0.0;     // SMPTE files only
    std::vector<Event> events;       // in time order; equal times keep track order, then file order
    std::vector<TempoChange> tempos; // never empty; the first starts at 0
    double lengthSeconds = 0.0;      // time of the last event or end of track

    double QuarterAt(double seconds) const;
    double TempoAt(double seconds) const; // beats per minute
};

// Parses a whole file image; false with a message in `error` when the data is
// not a well-formed format 0 or 1 file.
bool Parse(std::span<const std::uint8_t> data, MidiFile& out, std::string& error);

// Reads and parses a file.
bool Load(const std::string& path, MidiFile& out, std::string& error);

} // namespace tv::smf
