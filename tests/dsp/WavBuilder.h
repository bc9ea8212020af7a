// Builds RIFF/WAVE files byte by byte for the reader and pool tests.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace wavtest {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The 16 bytes of a format chunk body, plus extra bytes when asked.
inline Bytes FormatBody(int tag, int channels, std::uint32_t rate, int bits, int extraBytes = 0)
{
    Bytes b;
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    PutLe(b, static_cast<std::uint32_t>(tag), 2);
    PutLe(b, static_cast<std::uint32_t>(channels), 2);
    PutLe(b, rate, 4);
    PutLe(b, rate * blockAlign, 4);
    PutLe(b, blockAlign, 2);
    PutLe(b, static_cast<std::uint32_t>(bits), 2);
    b.resize(b.size() + static_cast<std::size_t>(extraBytes), 0);
    return b;
}

// Integer sample values (8-bit ones as the unsigned stored bytes), little-endian.
inline Bytes IntegerSamples(const std::vector<std::int32_t>& values, int bits)
{
    Bytes b;
    for (std::int32_t v : values)
        PutLe(b, static_cast<std::uint32_t>(v), bits / 8);
    return b;
}

inline Bytes FloatSamples(const std::vector<float>& values)
{
    Bytes b;
    for (float v : values)
        PutLe(b, std::bit_cast<std::uint32_t>(v), 4);
    return b;
}

inline Bytes DoubleSamples(const std::vector<double>& values)
{
    Bytes b;
    for (double v : values)
        PutLe(b, std::bit_cast<std::uint64_t>(v), 8);
    return b;
}

class WavBuilder {
public:
    // A chunk with its body; the stated size defaults to the body's length.
    // No pad byte is added after an odd size.
    WavBuilder& Chunk(const char* id, const Bytes& body, std::optional<std::uint32_t> statedSize = {})
    {
        mBody.insert(mBody.end(), id, id + 4);
        PutLe(mBody, statedSize.value_or(static_cast<std::uint32_t>(body.size())), 4);
        mBody.insert(mBody.end(), body.begin(), body.end());
        return *this;
    }
    WavBuilder& Format(int tag, int channels, std::uint32_t rate, int bits)
    {
        return Chunk("fmt ", FormatBody(tag, channels, rate, bits));
    }
    WavBuilder& Data(const Bytes& samples, std::optional<std::uint32_t> statedSize = {})
    {
        return Chunk("data", samples, statedSize);
    }
    // "RIFF", the size of what follows, "WAVE", the chunks.
    Bytes Build(const char* riff = "RIFF", const char* wave = "WAVE") const
    {
        Bytes out(riff, riff + 4);
        PutLe(out, static_cast<std::uint32_t>(mBody.size() + 4), 4);
        out.insert(out.end(), wave, wave + 4);
        out.insert(out.end(), mBody.begin(), mBody.end());
        return out;
    }

private:
    Bytes mBody;
};

// A plain PCM or float file.
inline Bytes SimpleWav(int tag, int channels, std::uint32_t rate, int bits, const Bytes& samples)
{
    return WavBuilder().Format(tag, channels, rate, bits).Data(samples).Build();
}

// A file whose data chunk states dataBytes and holds them as a hole (a sparse
// file: large as it claims, yet next to nothing on disk), or holds only
// fileDataBytes of them when given (a header that claims more than is there).
inline void WriteSparseWav(const std::string& path, int tag, int channels, std::uint32_t rate, int bits,
                           std::uint32_t dataBytes, std::optional<std::uint64_t> fileDataBytes = {})
{
    const Bytes header = WavBuilder().Format(tag, channels, rate, bits).Data({}, dataBytes).Build();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::filesystem::resize_file(path, header.size() + fileDataBytes.value_or(dataBytes));
}

} // namespace wavtest
