// Builders for small Standard MIDI File images used as test fixtures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tv::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Chunk(const char* id, const Bytes& body)
{
    const auto n = static_cast<std::uint32_t>(body.size());
    // Sized first: GCC 12 at -O3 warns falsely (-Warray-bounds) when a
    // braced 8-byte vector is grown by insert.
    Bytes out(8 + body.size());
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(id[i]);
        out[4 + i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
    }
    std::copy(body.begin(), body.end(), out.begin() + 8);
    return out;
}

inline Bytes Header(int format, int tracks, int division)
{
    return Chunk("MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                          static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                          static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
}

inline Bytes Track(const Bytes& events)
{
    return Chunk("MTrk", events);
}

inline const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

} // namespace tv::test
