// Reads a PNG's header and walks its chunks without decoding the image: enough
// to check an embedded picture's size and that it is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tv::test {

struct PngInfo {
    bool valid = false; // signature, IHDR first, IEND exactly at the end
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0; // 6: RGB with alpha
};

inline std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline PngInfo ReadPngInfo(const unsigned char* data, std::size_t size)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngInfo info;
    // Signature, then IHDR: length 13, type, width, height, depth, colour type, ...
    if (!data || size < 8 + 8 + 13 + 4 || std::memcmp(data, kSignature, 8) != 0)
        return info;
    if (BigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return info;
    info.width = BigEndian32(data + 16);
    info.height = BigEndian32(data + 20);
    info.bitDepth = data[24];
    info.colourType = data[25];
    // Each chunk: length, type, data, CRC; the last is an empty IEND.
    std::size_t at = 8;
    while (at + 12 <= size) {
        const std::uint32_t length = BigEndian32(data + at);
        if (length > size - at - 12)
            return info;
        const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + length;
        if (end) {
            info.valid = length == 0 && at == size;
            return info;
        }
    }
    return info;
}

} // namespace tv::test
