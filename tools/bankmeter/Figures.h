// What the bank meter measures of one program, and the bounds a factory
// program stays inside.
#pragma once

#include "tools/bankbuild/PatchFile.h"

#include <string>
#include <vector>

namespace tv::bankmeter {

// The fixed voicings every program must play below the peak bound: eight
// keys at velocity 127, with each control the program answers to at 0 and at
// 127, over the test track; a program that processes the input also plays
// the spread over pink noise at kNoiseInputDb (a voice, say).
enum Voicing { kSpread, kHighCluster, kLowCluster, kOverNoise, kVoicings };
constexpr double kNoiseInputDb = -20.0;

struct Figures {
    std::string name;
    bool finite = true;          // every rendered sample
    double loudness = 0.0;       // LUFS, integrated, the built-in phrase
    double peak[kVoicings] = {}; // dBTP, the loudest render of each voicing (-infinity: not played)
    double fewPeak = 0.0;        // dBTP, the loudest random chord of up to ten keys (Voicings.h)
    double manyPeak = 0.0;       // dBTP, the loudest of eleven to sixteen keys
    double glissandoPeak = 0.0;  // dBTP, the loudest glissando
    double dcPercent = 0.0;      // the mean against the RMS, the worst of the phrase and all chords
    double repeatDc = 0.0;       // the same, the worst key struck fast or trill (Hann-weighted)
    double click = 0.0;          // dB, the largest step between two samples there against a held note's
    // dB, the largest step of a sounding key struck again at 20 after 127
    // and at 127 after 20, against the same key struck again alike at either
    // velocity.
    double restrike[2] = {};
    double choke = 0.0;          // dB, a kit's drum ringing at 127 when another is struck at 10, against alone
    double tail = 0.0;           // seconds from key-up to 60 dB down, A4
    double ownTail = 0.0;        // the same with "Out Release" at HOLD
    double lowBalance = 0.0;     // C2 against A4, dB (LUFS of single notes)
    double highBalance = 0.0;    // C6 against A4, dB
    double side = 0.0;           // side against mid on the phrase, dB
    double velocityLevel = 0.0;  // C4 at velocity 127 against 40, first 200 ms, dB
    double velocityBright = 0.0; // the change of its share above 1.5 kHz, dB
    double rateLoudness[2] = {}; // the phrase at 44.1 and 96 kHz against 48 kHz, dB
    double response = 0.0;       // the weakest change a named control makes, dB (0 without one)
    // The most an octave band of a single note (C2, C4, C6 at velocities 40,
    // 80, 127) departs from the reference build's, dB; NaN without one.
    double spectrum = 0.0;
    double nearest = 0.0; // distance to the most alike program of its block, dB
    int nearestProgram = -1;
};

// What a program is held to, from its patch file.
struct Rules {
    bankbuild::Patch::Span span = bankbuild::Patch::Span::Full;
    bankbuild::Patch::Velocity velocity = bankbuild::Patch::Velocity::Free;
    unsigned controls = 0;   // the controls it names (Patch::Control bits)
    bool readsInput = false; // a program for the effect loader
    unsigned follows = 0;    // the controls its sources follow
};

namespace bounds {
// The phrase's loudness: every program within 4 LU of every other. The
// window sits low enough for the programs whose dense chords needed their
// level lowered (the e-pianos, the harpsichord, the plucks).
constexpr double kLoudness = -23.5;
constexpr double kLoudnessTolerance = 2.0;
// True peaks: up to ten keys (and the fixed voicings), and eleven to sixteen
// keys or a glissando under the pedal.
constexpr double kPeak = -1.0;
constexpr double kDensePeak = 1.0;
constexpr double kDcPercent = 2.0;
// A key struck fast and a trill (not for a program of the input, whose
// offset is its input's).
constexpr double kRepeatDc = 1.0;
// A key struck fast and again, its voice still sounding: how far its largest
// step from one sample to the next (against the RMS around it) may rise above
// that of the key struck once and held, its onset and brightest content. A
// re-strike that makes a sounding waveform or level jump steps far above it;
// the same content repeated stays within a few dB.
constexpr double kClick = 6.0;
// A sounding key struck again at another velocity against the same key
// struck again alike: a level that jumps in one sample steps up to 22 dB
// above (11 to 22 on most programs whose level follows the velocity); one
// that moves over about ten milliseconds through a lag, whose control-rate
// steps are a fraction of the change, up to about 8.
constexpr double kRestrike = 9.0;
// A drum's ring when another is struck softly: the most it may fall.
constexpr double kChoke = 1.0;
// Single notes against a reference build, per octave band: marked in the
// table, not held (a program redesigned on purpose departs from it).
constexpr double kSpectrum = 1.0;
constexpr double kBalance = 10.0;
// A release counts as cut when it is shorter than this share of the modules'
// own (equal releases of the output envelope and the modules' give about 0.9),
// less one of the meter's 10 ms windows.
constexpr double kTailShare = 0.75;
constexpr double kTailSlack = 0.01;
// Velocity 40 against 127: a struck program's range, the brightening a
// "bright" one shows, and how much quieter a "free" one may seem (a noise
// program's 200 ms differ by a dB or two from one render to the next).
constexpr double kVelocityLow = 10.0;
constexpr double kVelocityHigh = 20.0;
constexpr double kBrighter = 1.0;
constexpr double kFreeSlack = 2.0;
// The phrase at another sample rate, against 48 kHz.
constexpr double kRateLoudness = 1.5;
// A control at 127 against 0: the least change that counts as an answer.
constexpr double kResponse = 1.0;
// Two programs of a block closer than this sound alike (near-twins, such as
// two plucked saw basses or two FM pianos, come out 3 to 4.5 apart).
constexpr double kDistinct = 5.0;
} // namespace bounds

// One line per bound the figures leave; empty when they keep them all.
std::vector<std::string> Violations(const Figures& f, const Rules& rules);

} // namespace tv::bankmeter
