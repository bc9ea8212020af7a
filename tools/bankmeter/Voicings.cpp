#include "tools/bankmeter/Voicings.h"

#include <algorithm>
#include <random>

namespace tv::bankmeter {

namespace {

constexpr std::uint8_t kController = 0xB0, kSustain = 64;

// mt19937's sequence is fixed by the standard; the distributions are not, so
// the meter maps it to a range itself.
int Draw(std::mt19937& rng, int low, int high)
{
    return low + static_cast<int>(rng() % static_cast<std::uint32_t>(high - low + 1));
}

} // namespace

std::vector<Chord> RandomChords(int count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<Chord> chords;
    for (int i = 0; i < count; ++i) {
        Chord c;
        c.pedal = i % 2 == 1;
        c.wheel = i / 2 % 2 == 1;
        c.strikes = 1 + i / 4 % 4;
        const int size = Draw(rng, 6, 10);
        for (int hand = 0; hand < 2; ++hand) {
            const int lowest = Draw(rng, kChordLowest, kChordHighest - kHandSpan);
            const int wanted = hand == 0 ? size / 2 : size;
            while (static_cast<int>(c.keys.size()) < wanted) {
                const int key = lowest + Draw(rng, 0, kHandSpan);
                if (std::find(c.keys.begin(), c.keys.end(), key) == c.keys.end())
                    c.keys.push_back(key);
            }
        }
        std::sort(c.keys.begin(), c.keys.end());
        chords.push_back(std::move(c));
    }
    return chords;
}

smf::MidiFile ChordScore(const Chord& chord, const std::vector<Message>& before)
{
    std::vector<TimedMessage> messages;
    for (const Message& m : before)
        messages.push_back({0.0, m});
    if (chord.pedal)
        messages.push_back({0.0, {kController, kSustain, 127}});
    for (int s = 0; s < chord.strikes; ++s) {
        const double on = s * kStrikeGap;
        const bool last = s + 1 == chord.strikes;
        AddNotes(messages, chord.keys, 127, on, last ? kChordHold : on + 0.75 * kStrikeGap);
    }
    return TimedScore(std::move(messages), kChordHold);
}

std::string Describe(const Chord& chord)
{
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::string text;
    for (int k : chord.keys)
        text += std::string(text.empty() ? "" : " ") + kNames[k % 12] + std::to_string(k / 12 - 1);
    text += " x" + std::to_string(chord.strikes);
    if (chord.pedal)
        text += ", pedal";
    if (chord.wheel)
        text += ", wheel";
    return text;
}

smf::MidiFile RepeatScore(int key, int velocity, int strikes)
{
    std::vector<TimedMessage> messages;
    for (int s = 0; s < strikes; ++s)
        AddNotes(messages, {key}, velocity, s * kRepeatStep, (s + kRepeatDuty) * kRepeatStep);
    return TimedScore(std::move(messages), strikes * kRepeatStep);
}

} // namespace tv::bankmeter
