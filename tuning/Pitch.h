// FinePitch (1/128 semitone, MIDI note n = n * 128) to frequency and back.
#pragma once

#include <cstdint>

// Pitch-indexed tables cover 0..kPitchMax (kPitchMax + 1 entries).
inline constexpr int32_t kPitchMax = 17280;

// Frequency in Hz: linear between semitones within +-17279, the end values beyond.
double PitchToFrequency(int32_t pitch);

// The pitch nearest to hz (clamped to 8.176..19912.127 Hz), searched outwards from
// note * 128; a frequency halfway between two steps takes the one farther from note * 128.
int32_t NearestPitchForFrequency(double hz, int note);

// Halving search for the pitch of hz, starting at 8640 with steps 4320, 2160, ..., 1.
int32_t PitchSearchForFrequency(double hz);
