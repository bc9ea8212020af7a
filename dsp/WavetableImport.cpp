/*
 * Turns a .wav file or a .syx dump into stored wave-table words; ImportFile picks ImportWav or
 * ImportSyx by the path's extension. ImportWav reads the first channel through WavReader into
 * r.words, stretching a file shorter than one table to kTableSize points with Stretch. ImportSyx
 * decodes the 128 samples of each whole message and stretches them the same way. Each table is
 * then replaced in place by its stored spectrum through StoreSpectrum. Failures, including memory
 * failures while filling words, come back as an ImportResult with ok false and a message.
 */
#include "dsp/WavetableImport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "dsp/RealFft.h"
#include "dsp/WavReader.h"
#include "dsp/WavetableLayout.h"
#include "platform/RegularFile.h"

namespace wavetable {

namespace {

constexpr int kSyxSamples = 128;
// StoreSpectrum hands a whole table to RealFft::Forward, so the two sizes must agree.
static_assert(kTableSize == RealFft::kSize);

ImportResult Failed(ImportResult r, const std::string& why)
{
    // The words and the replaced flag r already holds are kept.
    r.ok = false;
    r.error = why;
    return r;
}

// One period of `count` values stretched to a table: the ends kept, the
// points between on the Hermite curve through the values, whose indices wrap
// because the waveform repeats. The position grows by a fixed step before
// each point.
void Stretch(const double* s, std::size_t count, double* table)
{
    table[0] = s[0];
    // count must be at least 1; with count 1 the step is 0 and every point is s[0].
    table[kTableSize - 1] = s[count - 1];
    // Example: 128 values give a step of 127 / 2047, about 0.062, so p reaches about 126.94 at
    // point 2046.
    const double step = static_cast<double>(count - 1) / (kTableSize - 1);
    double p = 0.0;
    for (int i = 1; i < kTableSize - 1; ++i) {
        p += step;
        // Keeps j within the values should the summed position reach count - 1.
        const auto j = std::min(static_cast<std::size_t>(p), count - 1);
        const double t = p - static_cast<double>(j);
        // At j 0 the point before is s[count - 1]; at j count - 2 the point after next is s[0].
        table[i] = HermiteInterpolate(s[(j + count - 1) % count], s[j], s[(j + 1) % count], s[(j + 2) % count], t);
    }
}

} // namespace

FileKind KindOfPath(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    // In "a.b/c" the last dot belongs to a directory name, so the path has no extension.
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos)
        return FileKind::kOther;
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    if (extension == ".wav")
        return FileKind::kWav;
    if (extension == ".syx")
        return FileKind::kSyx;
    return FileKind::kOther;
}

double HermiteInterpolate(double ym1, double y0, double y1, double y2, double t)
{
    return y0 + 0.5 * (y1 - ym1) * t + (ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2) * t * t +
           (0.5 * (y2 - ym1) + 1.5 * (y0 - y1)) * t * t * t;
}

double DecodeSysexSample(const std::uint8_t* message, int i)
{
    // Sample 127 ends at byte 8 + 381 + 2 = 391, inside the 410-byte message.
    const std::uint8_t* b = message + 8 + 3 * i;
    // Only the low 7 bits of each byte count.
    const std::int32_t v = (b[0] & 0x7F) * 16384 + (b[1] & 0x7F) * 128 + (b[2] & 0x7F);
    double x = v / 1048575.0;
    // Example: 3F 7F 7F gives 1048575 and so 1.0; with 0x40 set in the first byte the value moves
    // down by 2, so 40 00 00 gives about -0.999999.
    if (b[0] & 0x40) // the 21-bit value's sign bit
        x -= 2.0;
    return x;
}

bool IsWavetableMessage(const std::uint8_t* m)
{
    // Byte 3 is not tested, so any device value passes.
    return m[0] == 0xF0 && m[1] == 0x3E && m[2] == 0x13 && m[4] == 0x12;
}

void StoreSpectrum(const double* table, double* words)
{
    double spectrum[kTableSize];
    // Working on a copy lets table and words be one buffer, although StoreFromForward needs them
    // apart.
    std::copy(table, table + kTableSize, spectrum);
    RealFft::Forward(spectrum);
    StoreFromForward(spectrum, words);
}

int WavTableCount(std::uint32_t frames)
{
    if (frames == 0)
        return 0;
    if (frames <= static_cast<std::uint32_t>(kTableSize))
        return 1;
    // Example: 5000 frames give 2 tables; 300000 frames give 146, capped at kMaxUnevenTables; 8192
    // frames give 4.
    const std::uint32_t whole = frames / kTableSize;
    if (frames % kTableSize == 0)
        return static_cast<int>(std::min<std::uint32_t>(whole, kMaxTables));
    return static_cast<int>(std::min<std::uint32_t>(whole, kMaxUnevenTables));
}

ImportResult ImportWav(const std::string& path)
{
    ImportResult r;
    WavReader reader;
    if (!reader.Open(path))
        return Failed(std::move(r), reader.Error());
    const std::uint32_t frames = reader.Frames();
    // Refused here with its own message, before the channel check and the table count.
    if (frames == 0)
        return Failed(std::move(r), "\"" + path + "\" holds no sample frames");
    // The reader delivers no frame of such a file: refused, not imported as silence.
    if (reader.Channels() > WavReader::kMaxDeinterleavedChannels)
        return Failed(std::move(r), "\"" + path + "\" has " + std::to_string(reader.Channels()) +
                                        " channels; at most " + std::to_string(WavReader::kMaxDeinterleavedChannels) +
                                        " can be read");
    const int tables = WavTableCount(frames);
    try {
        // Values a short file does not deliver stay 0.
        if (tables == 1 && frames < static_cast<std::uint32_t>(kTableSize)) {
            std::vector<double> s(frames, 0.0);
            double* channel[1] = {s.data()};
            reader.ReadDeinterleaved(channel, frames, 1);
            r.words.assign(kTableSize, 0.0);
            Stretch(s.data(), s.size(), r.words.data());
        } else {
            // Example: 5000 frames give 2 tables, so 4096 frames are read and the last 904 are
            // left unread.
            const std::uint32_t values = static_cast<std::uint32_t>(tables) * kTableSize;
            r.words.assign(values, 0.0);
            double* channel[1] = {r.words.data()};
            // Only channel 0 of each frame is stored, one value a frame.
            reader.ReadDeinterleaved(channel, values, 1);
        }
    } catch (const std::bad_alloc&) {
        r.words = {};
        return Failed(std::move(r), "not enough memory to import \"" + path + "\"");
    }
    // A float file may hold values no wave table has (the reader gives
    // non-numbers as 0): its words would be refused with every state that
    // carries them.
    if (!std::all_of(r.words.begin(), r.words.end(), [](double v) { return std::fabs(v) <= kMaxStoredWord; })) {
        r.words = {};
        return Failed(std::move(r), "\"" + path + "\" holds values far beyond audio levels");
    }
    for (int k = 0; k < tables; ++k) {
        double* table = r.words.data() + static_cast<std::size_t>(k) * kTableSize;
        // In place: each table's samples become its stored words.
        StoreSpectrum(table, table);
    }
    r.ok = true;
    r.replaced = true;
    return r;
}

ImportResult ImportSyx(const std::string& path)
{
    ImportResult r;
    // 4097 x 410 - 1 = 1679769 bytes, which hold at most 4096 whole messages, kMaxTables.
    constexpr std::uint64_t kMaxBytes = static_cast<std::uint64_t>(kMaxTables + 1) * kSyxMessageBytes - 1;
    platform::RegularFileData file = platform::ReadRegularFile(path, kMaxBytes);
    if (!file.ok)
        return Failed(std::move(r), file.error);
    // Only whole messages are read: a file's tail shorter than a message is
    // ignored, never read as a table.
    const std::size_t messages = file.bytes.size() / kSyxMessageBytes;
    if (messages == 0)
        return Failed(std::move(r), "\"" + path + "\" holds no whole wave-table message");
    try {
        r.words.assign(messages * kTableSize, 0.0);
    } catch (const std::bad_alloc&) {
        return Failed(std::move(r), "not enough memory to import \"" + path + "\"");
    }
    // Set before the loop, so a bad message still reports the words as replaced: earlier tables
    // converted, the rest zero.
    r.replaced = true;
    for (std::size_t k = 0; k < messages; ++k) {
        const std::uint8_t* m = file.bytes.data() + k * kSyxMessageBytes;
        if (!IsWavetableMessage(m))
            return Failed(std::move(r),
                          "message " + std::to_string(k + 1) + " of \"" + path + "\" is no wave-table message");
        double c[kSyxSamples];
        for (int i = 0; i < kSyxSamples; ++i)
            c[i] = DecodeSysexSample(m, i);
        double* table = r.words.data() + k * kTableSize;
        Stretch(c, kSyxSamples, table);
        StoreSpectrum(table, table);
    }
    r.ok = true;
    return r;
}

ImportResult ImportFile(const std::string& path)
{
    switch (KindOfPath(path)) {
    case FileKind::kWav:
        return ImportWav(path);
    case FileKind::kSyx:
        return ImportSyx(path);
    default:
        // A fresh result, so replaced stays false and words stay empty.
        return Failed({}, "\"" + path + "\" is neither a .wav nor a .syx file");
    }
}

} // namespace wavetable
