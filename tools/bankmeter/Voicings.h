// What the bank meter plays beyond its fixed chords: chords and glissandi a
// player may play, drawn at random from a seed the meter prints (the same
// seed draws the same ones), a key struck fast and a trill, a sounding key
// struck again at another velocity, and one drum struck while another rings.
#pragma once

#include "tools/bankmeter/Renders.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tv::bankmeter {

constexpr int kLowestKey = 24;   // C1
constexpr int kHighestKey = 108; // C8
constexpr int kBendCentre = 8192;

struct Chord {
    std::vector<int> keys;      // ascending and distinct, C1 to C8
    int velocity = 127;         // every key's, every strike's
    int strikes = 1;            // struck again every kStrikeGap seconds
    bool pedal = false;         // the sustain pedal down throughout
    int wheel = 0;              // controller 1 (and the other controls a program follows) from the start
    int bend = kBendCentre;     // the pitch bend from the start ...
    int lateBend = kBendCentre; // ... and from the last strike on
};

// Every white key from C1 to C8 in turn under the pedal, each released
// after its step.
struct Glissando {
    bool up = true;
    int velocity = 127;
    double keysPerSecond = 30.0;
};

struct RandomVoicings {
    std::vector<Chord> chords;
    std::vector<Glissando> glissandi;
};

// The sizes the peak bounds tell apart: up to ten keys, eleven to sixteen.
constexpr int kMostKeys = 16;
constexpr int kFewKeys = 10;

constexpr double kStrikeGap = 0.4;      // seconds between strikes
constexpr double kChordHold = 2.0;      // the last strike held until then
constexpr double kChordSeconds = 2.5;   // rendered
constexpr double kGlissandoRing = 1.5;  // rendered after the last key
constexpr double kRepeatStep = 0.09375; // 16th notes at 160 BPM
constexpr double kRepeatDuty = 0.75;    // a repeated note is held this share of its step
constexpr double kRestrikeAt = 0.35;    // seconds: a sounding key struck again
constexpr double kRestrikeSeconds = 0.8;
constexpr double kChokeAt = 0.1;  // seconds: the second drum struck
constexpr double kDrumHit = 0.05; // seconds a drum's key is held
constexpr double kChokeSeconds = 0.6;

// `chords` chords and `glissandi` glissandi from `seed`. Two chords in three
// hold three to ten keys, the third eleven to sixteen; every other chord is
// struck at velocity 127, the rest at any velocity. The keys come in groups
// of up to five (a hand), each group within a tenth anywhere from C1 to C8;
// one to four strikes; the pedal down in about half; the wheel and the bend
// at rest in about half, at an end or anywhere in the rest, the bend moved
// again at the last strike in about half.
RandomVoicings DrawVoicings(std::uint32_t seed, int chords, int glissandi);

// The chord after the messages `before` (controllers, pressure), with its
// wheel and bends: each strike but the last released before the next, the
// last held until kChordHold.
smf::MidiFile ChordScore(const Chord& chord, const std::vector<Message>& before);

smf::MidiFile GlissandoScore(const Glissando& g);
double GlissandoSeconds(const Glissando& g);

// "C2 G2 E3 ... v127 x3, pedal, wheel 64, bend 0>16383".
std::string Describe(const Chord& chord);
std::string Describe(const Glissando& g);

// One key struck `strikes` times, kRepeatStep apart, each held for
// kRepeatDuty of a step: a re-strike always finds its voice sounding.
smf::MidiFile RepeatScore(int key, int velocity, int strikes);

// Two keys struck in turn the same way: a trill.
smf::MidiFile TrillScore(int low, int high, int velocity, int strikes);

// Under the pedal, a key struck at `first`, released, and struck again at
// `second` at kRestrikeAt while it still sounds.
smf::MidiFile RestrikeScore(int key, int first, int second);

// Key `ringing` struck at 127, key `soft` at velocity 10 kChokeAt seconds
// later (none: -1), each held kDrumHit seconds, as drums are played.
smf::MidiFile ChokeScore(int ringing, int soft);

} // namespace tv::bankmeter
