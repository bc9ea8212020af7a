/*
 * Writes add bytes to the end in little-endian order whatever the host's byte order, and reads go
 * through GetBytes, which checks bounds. Each read returns the next position or -1, and GetBytes
 * rejects a negative position, so a chain of reads that fails once keeps returning -1. Strings and
 * the header are built on the int32 calls.
 */
#include "framework/StateChunk.h"

#include <cstring>

void StateChunk::PutBytes(const void* data, int size)
{
    // A size of 0 or less appends nothing, so PutString of a null or empty string writes only its
    // zero length.
    if (size <= 0)
        return;
    auto p = static_cast<const std::uint8_t*>(data);
    mBytes.insert(mBytes.end(), p, p + size);
}

void StateChunk::PutInt32(std::int32_t v)
{
    std::uint32_t u = static_cast<std::uint32_t>(v);
    // Shifting out the low byte first gives little-endian bytes on any host: 0x01020304 is stored
    // as 04 03 02 01.
    std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                         static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    PutBytes(b, 4);
}

void StateChunk::PutByte(std::uint8_t v)
{
    mBytes.push_back(v);
}

void StateChunk::PutDouble(double v)
{
    std::uint64_t u;
    // memcpy moves the double's bits into an integer without breaking aliasing rules.
    std::memcpy(&u, &v, 8);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<std::uint8_t>(u >> (8 * i));
    PutBytes(b, 8);
}

void StateChunk::PutString(const char* s)
{
    int n = s ? static_cast<int>(std::strlen(s)) : 0;
    PutInt32(n);
    PutBytes(s, n);
}

void StateChunk::PutChunkHeader()
{
    PutInt32(kMagic);
    PutInt32(kHeaderVersion);
}

void StateChunk::Assign(const void* data, int size)
{
    mBytes.clear();
    PutBytes(data, size);
}

int StateChunk::GetBytes(void* out, int size, int pos) const
{
    // The sum is taken in long long so that a pos near INT_MAX cannot overflow past the size
    // check.
    if (pos < 0 || size < 0 || static_cast<long long>(pos) + size > Size())
        return -1;
    if (size > 0)
        std::memcpy(out, mBytes.data() + pos, static_cast<std::size_t>(size));
    return pos + size;
}

int StateChunk::GetInt32(std::int32_t* out, int pos) const
{
    std::uint8_t b[4];
    int p = GetBytes(b, 4, pos);
    if (p < 0)
        return -1;
    *out =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                  (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    return p;
}

int StateChunk::GetByte(std::uint8_t* out, int pos) const
{
    return GetBytes(out, 1, pos);
}

int StateChunk::GetDouble(double* out, int pos) const
{
    std::uint8_t b[8];
    int p = GetBytes(b, 8, pos);
    if (p < 0)
        return -1;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    std::memcpy(out, &u, 8);
    return p;
}

int StateChunk::GetString(std::string* out, int pos, int maxLength) const
{
    std::int32_t n = 0;
    pos = GetInt32(&n, pos);
    if (pos < 0)
        return -1;
    if (n <= 0) {
        out->clear();
        return pos;
    }
    // If pos is 10, n is 8 and maxLength is 3, three bytes are kept and 18 is returned, so the cut
    // bytes are skipped.
    if (static_cast<long long>(pos) + n > Size())
        return -1;
    int keep = n < maxLength ? n : maxLength;
    out->assign(reinterpret_cast<const char*>(mBytes.data() + pos), static_cast<std::size_t>(keep));
    return pos + n;
}

int StateChunk::Skip(int count, int pos) const
{
    if (pos < 0 || count < 0 || static_cast<long long>(pos) + count > Size())
        return -1;
    return pos + count;
}

std::int32_t StateChunk::GetChunkHeaderVersion(int* pos) const
{
    std::int32_t magic = 0, version = 0;
    int p = GetInt32(&magic, *pos);
    // On a wrong magic or short data, *pos is left as it was, so the caller can read headerless
    // data from the same place.
    if (p < 0 || magic != kMagic)
        return 0;
    p = GetInt32(&version, p);
    if (p < 0)
        return 0;
    *pos = p;
    return version;
}
