// The band-limited weight and shape tables of the audio sample-and-hold, and
// the choice of a table from the phase increment.
//
// Table t (0..20) holds N_t = floor(2048 / sqrt(2)^t) harmonics; over one
// cycle x = 2 pi k / 4096, with w_j = 0.54 + 0.46 cos((j - 1) (pi/2) / (N - 1)):
//   W_t[k] = 0.5 + 0.5 sin x + sum over odd j = 3..N of w_j 0.5 sin(j x) / j
//   S_t[k] = -0.25 - sin(x)/pi - 2 cos(x)/pi^2 + sum over j = 2..N of w_j T_j(x),
//   T_j = sin(j x)/(j pi) for even j, -sin(j x)/(j pi) - 2 cos(j x)/(j^2 pi^2) for odd j.
// W approaches a square between 0.5 + pi/8 and 0.5 - pi/8 whose halves sum
// to 1; S approaches -0.5, a jump to +0.5 at the half and a straight fall.
#pragma once

#include <cstdint>

namespace ash {

constexpr int kTables = 21;
constexpr int kTableSize = 4096;

struct SampleHoldTables {
    double weight[kTables][kTableSize];
    double shape[kTables][kTableSize];
};

// The process-wide tables: the first call builds them (tens of milliseconds:
// the sums take their sines and cosines from the exact angles of one shared
// sine cycle instead of calling sin and cos), later calls only read. Call it
// off the audio thread first.
const SampleHoldTables& Tables();

// Fills every table; Tables() calls it once. About 1.4 MB: allocate it.
void BuildTables(SampleHoldTables& tables);

// N_t, exactly: the integer square root of 2^(22 - t).
int HarmonicCount(int t);

// The table for a phase increment (28-bit phase per sample): r = bits 16 and
// up of the increment as a signed 16-bit number; t = how often r is
// multiplied by the double 0.7071067811865476 until it is no longer above 1,
// at most 20. In doubles, r = 2 takes three steps (2 x 0.7071... x 0.7071...
// is 1.0000000000000002), so it gives table 3.
int TableForIncrement(std::int32_t increment);

} // namespace ash
