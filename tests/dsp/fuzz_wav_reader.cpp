// Feeds one input to the WAV reader as a file in memory and checks that what it
// accepts stays inside the input and reads as finite values in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dsp/WavReader.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckValues(const WavReader& reader, const double* values, std::uint32_t n)
{
    const bool integers = reader.Bits() <= 24;
    for (std::uint32_t i = 0; i < n; ++i) {
        Check(std::isfinite(values[i]));
        if (integers)
            Check(values[i] >= -1.0 && values[i] < 1.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    WavReader reader;
    if (!reader.OpenBytes(bytes)) {
        Check(reader.DataPosition() == -1 && reader.Frames() == 0 && !reader.Error().empty());
        return 0;
    }
    const int bits = reader.Bits();
    Check(bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64);
    Check(reader.Channels() >= 1);
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(reader.Channels()) * bits / 8;
    Check(reader.DataPosition() >= 20);
    Check(static_cast<std::uint64_t>(reader.DataPosition()) + reader.Frames() * frameBytes <= size);

    std::vector<double> values(static_cast<std::size_t>(reader.Channels()) * reader.Frames() + 16);
    const std::uint32_t n = reader.ReadSamples(values.data(), static_cast<std::uint32_t>(values.size()));
    Check(n == values.size() - 16);
    CheckValues(reader, values.data(), n);

    // Split into a stereo pair: the frames read fill both buffers.
    Check(reader.OpenBytes(bytes));
    std::vector<double> left(reader.Frames() + 1), right(reader.Frames() + 1);
    double* pair[] = {left.data(), right.data()};
    const std::uint32_t frames = reader.ReadDeinterleaved(pair, reader.Frames() + 1, 2);
    Check(frames == (reader.Channels() > WavReader::kMaxDeinterleavedChannels ? 0 : reader.Frames()));
    CheckValues(reader, left.data(), frames);
    CheckValues(reader, right.data(), frames);
    if (reader.Channels() == 1)
        for (std::uint32_t f = 0; f < frames; ++f)
            Check(left[f] == right[f]);
    return 0;
}
