/*
 * Builds a fixed sixteen-beat phrase at 120 beats per minute as a format 0, one-track MidiFile in
 * memory. Each entry of the chord and melody tables becomes a note-on and a note-off, timed both
 * in seconds and in ticks at 960 per quarter. Events are collected chords first, then stably
 * sorted by time. The phrase's length is the later of sixteen beats and its last event.
 */
#include "tools/render/Phrase.h"

#include <algorithm>

namespace tv::render {

namespace {

struct Note {
    double beat;
    double length; // beats
    int key;
    int velocity;
};

constexpr double kTempo = 120.0;
constexpr double kBeats = 16.0;

// Am, F, C, then G and Am.
constexpr Note kChords[] = {
    {0, 3.9, 45, 80},  {0, 3.9, 57, 70},  {0, 3.9, 60, 70},  {0, 3.9, 64, 70},  {4, 3.9, 41, 80},
    {4, 3.9, 57, 70},  {4, 3.9, 60, 70},  {4, 3.9, 65, 70},  {8, 3.9, 48, 80},  {8, 3.9, 55, 70},
    {8, 3.9, 60, 70},  {8, 3.9, 64, 70},  {12, 1.9, 43, 80}, {12, 1.9, 55, 70}, {12, 1.9, 59, 70},
    {12, 1.9, 62, 70}, {14, 2.0, 45, 84}, {14, 2.0, 57, 74}, {14, 2.0, 60, 74}, {14, 2.0, 64, 74},
};

constexpr Note kMelody[] = {
    {0, 1, 76, 100},    {1, 0.5, 72, 90},  {1.5, 0.5, 74, 92},  {2, 1.5, 76, 104}, {3.5, 0.5, 81, 96},
    {4, 1, 77, 100},    {5, 0.5, 76, 90},  {5.5, 0.5, 74, 88},  {6, 2, 72, 96},    {8, 0.5, 72, 94},
    {8.5, 0.5, 74, 96}, {9, 1, 76, 100},   {10, 1, 79, 108},    {11, 1, 76, 96},   {12, 1, 74, 100},
    {13, 1, 71, 92},    {14, 0.5, 72, 96}, {14.5, 0.5, 71, 90}, {15, 1, 69, 104},
};

} // namespace

smf::MidiFile BuiltInPhrase()
{
    const double secondsPerBeat = 60.0 / kTempo;
    smf::MidiFile phrase;
    phrase.format = 0;
    phrase.trackCount = 1;
    phrase.ticksPerQuarter = 960;
    // The only tempo entry, from time zero: 60e6 / 120 = 500000 microseconds per quarter.
    phrase.tempos.push_back({0.0, 0.0, static_cast<std::uint32_t>(60e6 / kTempo)});

    auto add = [&](double seconds, std::uint8_t status, int key, int velocity) {
        smf::Event e;
        e.seconds = seconds;
        // Ticks come from seconds at the fixed tempo, rounded to nearest; a 0.006 s strum offset
        // is 0.006 / 0.5 * 960 = 11.52, so tick 12.
        e.tick = static_cast<std::uint64_t>(seconds / secondsPerBeat * phrase.ticksPerQuarter + 0.5);
        e.bytes = {status, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)};
        phrase.events.push_back(std::move(e));
    };
    // Chord notes are strummed a few milliseconds apart and the melody comes
    // a little late, so note starts fall inside host blocks.
    int strum = 0;
    for (const Note& n : kChords) {
        // The table lists four notes per chord, so within each chord the offset steps through 0,
        // 6, 12 and 18 ms.
        const double start = n.beat * secondsPerBeat + 0.006 * (strum++ % 4);
        add(start, 0x90, n.key, n.velocity);
        add(start + n.length * secondsPerBeat, 0x80, n.key, 64);
    }
    for (const Note& n : kMelody) {
        const double start = n.beat * secondsPerBeat + 0.004;
        add(start, 0x90, n.key, n.velocity);
        // A melody note sounds for 90% of its length, so key 72 ending at beat 7.8 is released
        // before it starts again at beat 8.
        add(start + 0.9 * n.length * secondsPerBeat, 0x80, n.key, 64);
    }
    // Note-offs go before note-ons at the same time.
    std::stable_sort(phrase.events.begin(), phrase.events.end(), [](const smf::Event& a, const smf::Event& b) {
        if (a.seconds != b.seconds)
            return a.seconds < b.seconds;
        // At one instant offs rank before ons, and the stable sort keeps table order otherwise, so
        // an off never silences an on of the same time.
        return (a.bytes[0] & 0xF0) == 0x80 && (b.bytes[0] & 0xF0) == 0x90;
    });
    // The last chord's final note-off lands at 7 + 0.018 + 1 = 8.018 s, which is later than the 8
    // s of sixteen beats.
    phrase.lengthSeconds = std::max(kBeats * secondsPerBeat, phrase.events.back().seconds);
    return phrase;
}

} // namespace tv::render
