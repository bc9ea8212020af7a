// Wave-table import: a .wav file (one single-cycle waveform, or a run of
// 2048-sample tables) or a .syx dump of wave-table messages becomes a run of
// stored spectra, 2048 words per table, in the layout of WavetableLayout.h.
// Programs carry these words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavetable {

constexpr int kTableSize = 2048;
constexpr int kSyxMessageBytes = 410;
// A WAV file whose length is not a whole number of tables gives at most this many.
constexpr int kMaxUnevenTables = 64;
// Tables one slot can hold: 64 MiB of words, so that a program with every
// slot full still fits the 32-bit sizes of a state chunk.
constexpr int kMaxTables = 4096;

enum class FileKind { kOther, kWav, kSyx };

// By the path's extension (from its last "." when no "/" or "\" follows it),
// in any letter case.
FileKind KindOfPath(const std::string& path);

// The 4-point third-order Hermite (Catmull-Rom) curve through y0 at t = 0 and
// y1 at t = 1.
double HermiteInterpolate(double ym1, double y0, double y1, double y2, double t);

// Sample i (0..127) of a 410-byte wave-table message: three 7-bit bytes from
// offset 8 + 3i, most significant first; in [-2, 1].
double DecodeSysexSample(const std::uint8_t* message, int i);

// True when a message starts F0 3E 13 <device> 12.
bool IsWavetableMessage(const std::uint8_t* message);

// The stored words of one table (WavetableLayout.h). table and words hold
// 2048 values each and may be the same buffer.
void StoreSpectrum(const double* table, double* words);

// Tables a WAV file of `frames` frames gives: one up to 2048 frames, the
// whole number of tables for a multiple of 2048, else at most 64; never more
// than kMaxTables.
int WavTableCount(std::uint32_t frames);

struct ImportResult {
    bool ok = false;       // the file was imported whole
    bool replaced = false; // words hold the file's tables (also after a bad .syx message)
    std::vector<double> words;
    std::string error; // why the import failed
};

// A .wav file: the first channel of a multi-channel file. A file shorter
// than 2048 frames is stretched to 2048 along the wrapped Hermite curve.
ImportResult ImportWav(const std::string& path);
// A .syx file: one table per whole 410-byte message, each message's 128
// samples stretched to 2048. A message with a wrong header ends the import
// as a failure; the tables before it are kept and the rest stay zero.
ImportResult ImportSyx(const std::string& path);
// By the path's extension; any other extension fails.
ImportResult ImportFile(const std::string& path);

} // namespace wavetable
