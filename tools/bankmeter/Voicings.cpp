/*
 * Draws reproducible random chords and glissandi from a seed, using only a fixed mt19937 stream,
 * and turns them and a few fixed gestures (repeats, trills, re-strikes, chokes) into MIDI scores.
 * Each score builder collects TimedMessage entries, with controllers and bend at time zero and
 * notes added through AddNotes, then hands them to TimedScore with the score's length.
 * DrawVoicings takes values from the generator in a fixed order for each chord and glissando. A
 * seed therefore yields the same voicings only while that order and the number of draws stay as
 * they are.
 */
#include "tools/bankmeter/Voicings.h"

#include <algorithm>
#include <random>

namespace tv::bankmeter {

namespace {

constexpr std::uint8_t kController = 0xB0, kBend = 0xE0, kSustain = 64, kWheel = 1;
constexpr int kHandKeys = 5;
constexpr int kHandSpan = 15; // semitones under one hand: a tenth
constexpr int kBendTop = 16383;

// mt19937's sequence is fixed by the standard; the distributions are not, so
// the meter maps it to a range itself.
int Draw(std::mt19937& rng, int low, int high)
{
    // Maps one raw 32-bit value onto [low, high] inclusive by remainder. For example, Draw(rng, 3,
    // 10) takes rng() % 8, giving 3 to 10.
    return low + static_cast<int>(rng() % static_cast<std::uint32_t>(high - low + 1));
}

// At rest in half the draws, at an end or anywhere in the rest.
int DrawControl(std::mt19937& rng, int rest, int top)
{
    // Case 0 or 1 keeps the rest value, case 2 draws again for 0 or `top`, and case 3 draws any
    // value up to `top`. So the control is at rest in half the draws and at an end in a quarter.
    switch (Draw(rng, 0, 3)) {
    case 0:
    case 1:
        return rest;
    case 2:
        return Draw(rng, 0, 1) * top;
    default:
        return Draw(rng, 0, top);
    }
}

Message BendMessage(int value)
{
    // Splits the 14-bit bend into its low seven bits, then the high bits. The centre 8192 gives 0
    // and 64; kBendTop 16383 gives 127 and 127.
    return {kBend, static_cast<std::uint8_t>(value & 0x7F), static_cast<std::uint8_t>(value >> 7)};
}

std::string KeyName(int key)
{
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The pitch class names the note and key / 12 - 1 gives the octave, so key 24 reads C1, 60
    // reads C4 and 108 reads C8.
    return kNames[key % 12] + std::to_string(key / 12 - 1);
}

std::vector<int> WhiteKeys()
{
    // Keys 24 to 108 whose pitch class is white give seven per octave over seven octaves plus the
    // closing C8: fifty keys in ascending order.
    std::vector<int> keys;
    for (int k = kLowestKey; k <= kHighestKey; ++k)
        if (const int n = k % 12; n == 0 || n == 2 || n == 4 || n == 5 || n == 7 || n == 9 || n == 11)
            keys.push_back(k);
    return keys;
}

} // namespace

RandomVoicings DrawVoicings(std::uint32_t seed, int chords, int glissandi)
{
    std::mt19937 rng(seed);
    RandomVoicings out;
    for (int i = 0; i < chords; ++i) {
        Chord c;
        // Every third chord (i = 2, 5, 8, ...) takes 11 to 16 keys; the rest take 3 to 10.
        const int size = i % 3 == 2 ? Draw(rng, kFewKeys + 1, kMostKeys) : Draw(rng, 3, kFewKeys);
        // Even chords skip the velocity draw, so how many values a chord consumes depends on its
        // index as well as on the draws.
        c.velocity = i % 2 == 0 ? 127 : Draw(rng, 1, 126);
        c.strikes = Draw(rng, 1, 4);
        c.pedal = Draw(rng, 0, 1) == 1;
        c.wheel = DrawControl(rng, 0, 127);
        c.bend = DrawControl(rng, kBendCentre, kBendTop);
        c.lateBend = Draw(rng, 0, 1) == 0 ? c.bend : DrawControl(rng, kBendCentre, kBendTop);
        // Keys are placed a hand at a time. The hand's lowest key falls in 24..93, so lowest + 15
        // never passes 108. Already-placed keys are redrawn. The loop always ends: the keys placed
        // plus the hand never exceed kMostKeys, 16, which is the number of places in a hand's
        // span.
        while (static_cast<int>(c.keys.size()) < size) {
            const int lowest = Draw(rng, kLowestKey, kHighestKey - kHandSpan);
            const int hand = std::min(kHandKeys, size - static_cast<int>(c.keys.size()));
            for (int placed = 0; placed < hand;) {
                const int key = lowest + Draw(rng, 0, kHandSpan);
                if (std::find(c.keys.begin(), c.keys.end(), key) == c.keys.end()) {
                    c.keys.push_back(key);
                    ++placed;
                }
            }
        }
        // Hands may overlap and land in any order, so sorting restores the ascending order that
        // Chord's keys keep.
        std::sort(c.keys.begin(), c.keys.end());
        out.chords.push_back(std::move(c));
    }
    for (int i = 0; i < glissandi; ++i) {
        Glissando g;
        g.up = i % 2 == 0;
        g.velocity = Draw(rng, 0, 1) == 0 ? 127 : Draw(rng, 1, 126);
        g.keysPerSecond = Draw(rng, 15, 40);
        out.glissandi.push_back(g);
    }
    return out;
}

smf::MidiFile ChordScore(const Chord& chord, const std::vector<Message>& before)
{
    std::vector<TimedMessage> messages;
    // Before any note, everything goes in at time 0 in this order: the caller's messages, the
    // wheel, the first bend, and the pedal when it is down.
    for (const Message& m : before)
        messages.push_back({0.0, m});
    messages.push_back({0.0, {kController, kWheel, static_cast<std::uint8_t>(chord.wheel)}});
    messages.push_back({0.0, BendMessage(chord.bend)});
    if (chord.pedal)
        messages.push_back({0.0, {kController, kSustain, 127}});
    for (int s = 0; s < chord.strikes; ++s) {
        // With four strikes the onsets are 0, 0.4, 0.8 and 1.2 s. Each strike but the last is
        // released 0.3 s after its onset. The last is held to kChordHold (2.0 s), which stays
        // after the latest possible onset.
        const double on = s * kStrikeGap;
        const bool last = s + 1 == chord.strikes;
        if (last && chord.lateBend != chord.bend)
            messages.push_back({on, BendMessage(chord.lateBend)});
        AddNotes(messages, chord.keys, chord.velocity, on, last ? kChordHold : on + 0.75 * kStrikeGap);
    }
    return TimedScore(std::move(messages), kChordHold);
}

double GlissandoSeconds(const Glissando& g)
{
    // Fifty white keys at keysPerSecond, plus the ring. At 25 keys per second this gives 2.0 s +
    // 1.5 s = 3.5 s.
    return static_cast<double>(WhiteKeys().size()) / g.keysPerSecond + kGlissandoRing;
}

smf::MidiFile GlissandoScore(const Glissando& g)
{
    std::vector<int> keys = WhiteKeys();
    if (!g.up)
        std::reverse(keys.begin(), keys.end());
    std::vector<TimedMessage> messages{{0.0, {kController, kSustain, 127}}};
    // Key i sounds from i steps to i + 1 steps, so each key is released as the next is struck. The
    // score ends at the last release, which is GlissandoSeconds minus the ring.
    const double step = 1.0 / g.keysPerSecond;
    for (std::size_t i = 0; i < keys.size(); ++i)
        AddNotes(messages, {keys[i]}, g.velocity, double(i) * step, double(i + 1) * step);
    return TimedScore(std::move(messages), GlissandoSeconds(g) - kGlissandoRing);
}

std::string Describe(const Chord& chord)
{
    std::string text;
    for (int k : chord.keys)
        text += (text.empty() ? "" : " ") + KeyName(k);
    text += " v" + std::to_string(chord.velocity) + " x" + std::to_string(chord.strikes);
    if (chord.pedal)
        text += ", pedal";
    if (chord.wheel != 0)
        text += ", wheel " + std::to_string(chord.wheel);
    // Shown when either bend leaves the centre, written as start>late.
    if (chord.bend != kBendCentre || chord.lateBend != kBendCentre)
        text += ", bend " + std::to_string(chord.bend) + ">" + std::to_string(chord.lateBend);
    return text;
}

std::string Describe(const Glissando& g)
{
    return std::string("glissando ") + (g.up ? "C1-C8" : "C8-C1") + " v" + std::to_string(g.velocity) + ", " +
           std::to_string(static_cast<int>(g.keysPerSecond)) + " keys/s, pedal";
}

smf::MidiFile RepeatScore(int key, int velocity, int strikes)
{
    return TrillScore(key, key, velocity, strikes);
}

smf::MidiFile TrillScore(int low, int high, int velocity, int strikes)
{
    std::vector<TimedMessage> messages;
    for (int s = 0; s < strikes; ++s)
        AddNotes(messages, {s % 2 == 0 ? low : high}, velocity, s * kRepeatStep, (s + kRepeatDuty) * kRepeatStep);
    return TimedScore(std::move(messages), strikes * kRepeatStep);
}

smf::MidiFile RestrikeScore(int key, int first, int second)
{
    std::vector<TimedMessage> messages{{0.0, {kController, kSustain, 127}}};
    // The first note is released at 0.25 s, before the re-strike at 0.35 s, while the pedal keeps
    // it sounding. The second is released 0.05 s before the end at 0.8 s.
    AddNotes(messages, {key}, first, 0.0, 0.25);
    AddNotes(messages, {key}, second, kRestrikeAt, kRestrikeSeconds - 0.05);
    return TimedScore(std::move(messages), kRestrikeSeconds);
}

smf::MidiFile ChokeScore(int ringing, int soft)
{
    std::vector<TimedMessage> messages;
    AddNotes(messages, {ringing}, 127, 0.0, kDrumHit);
    // A negative `soft` plays the ringing drum alone.
    if (soft >= 0)
        AddNotes(messages, {soft}, 10, kChokeAt, kChokeAt + kDrumHit);
    return TimedScore(std::move(messages), kChokeSeconds);
}

} // namespace tv::bankmeter
