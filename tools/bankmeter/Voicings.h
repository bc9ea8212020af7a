// The voicings the bank meter plays beyond its fixed chords: chords a player
// may strike, drawn from a fixed seed (every run plays the same ones), and
// one key struck fast, again and again.
#pragma once

#include "tools/bankmeter/Renders.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tv::bankmeter {

struct Chord {
    std::vector<int> keys; // ascending and distinct, C2 to C7
    int strikes = 1;       // struck again every kStrikeGap seconds
    bool pedal = false;    // the sustain pedal down throughout
    bool wheel = false;    // the wheel at 127 (played only where a program answers to it)
};

constexpr int kChordCount = 16; // played by every program
constexpr std::uint32_t kChordSeed = 1607;
constexpr int kChordLowest = 36;        // C2
constexpr int kChordHighest = 96;       // C7
constexpr int kHandSpan = 15;           // semitones under one hand: a tenth
constexpr double kStrikeGap = 0.4;      // seconds between strikes
constexpr double kChordHold = 2.0;      // the last strike held until then
constexpr double kChordSeconds = 2.5;   // rendered
constexpr double kRepeatStep = 0.09375; // 16th notes at 160 BPM
constexpr double kRepeatDuty = 0.75;    // a repeated note is held this share of its step

// `count` chords of six to ten keys in two hands, each hand anywhere from C2
// to C7; chord i has the pedal down when i is odd, the wheel up when i / 2 is
// odd and is struck 1 + i / 4 mod 4 times, so every sixteen chords hold each
// combination once.
std::vector<Chord> RandomChords(int count, std::uint32_t seed);

// The chord at velocity 127 after the messages `before`: each strike but the
// last released before the next, the last held for kChordHold seconds.
smf::MidiFile ChordScore(const Chord& chord, const std::vector<Message>& before);

// "C2 G2 E3 ... x3, pedal, wheel".
std::string Describe(const Chord& chord);

// One key struck `strikes` times, kRepeatStep apart, each held for
// kRepeatDuty of a step: a re-strike always finds its voice sounding.
smf::MidiFile RepeatScore(int key, int velocity, int strikes);

} // namespace tv::bankmeter
