// A growable byte string for state chunks. Integers are little-endian two's
// complement, doubles 64-bit little-endian IEEE 754, strings an int32 length
// followed by the bytes. Reads take a position and return the position after
// the item, or -1 when the item does not fit; a position of -1 stays -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class StateChunk {
public:
    static constexpr std::int32_t kMagic = 0x70666674; // "tffp"
    static constexpr std::int32_t kHeaderVersion = 0x00010000;

    void PutBytes(const void* data, int size);
    void PutInt32(std::int32_t v);
    void PutByte(std::uint8_t v);
    void PutDouble(double v);
    void PutString(const char* s);
    void PutString(const std::string& s) { PutString(s.c_str()); }
    void PutChunk(const StateChunk& other) { PutBytes(other.GetBytes(), other.Size()); }
    void PutChunkHeader();

    int GetBytes(void* out, int size, int pos) const;
    int GetInt32(std::int32_t* out, int pos) const;
    int GetByte(std::uint8_t* out, int pos) const;
    int GetDouble(double* out, int pos) const;
    // Reads a string of at most maxLength bytes of content (a longer one is
    // cut, the rest skipped); a length of 0 or less gives an empty string.
    int GetString(std::string* out, int pos, int maxLength = 1 << 20) const;
    int Skip(int count, int pos) const;
    // Returns the header version and moves pos past the header, or returns 0
    // and leaves pos when there is no header at pos.
    std::int32_t GetChunkHeaderVersion(int* pos) const;

    void Clear() { mBytes.clear(); }
    void Resize(int size) { mBytes.resize(size < 0 ? 0 : static_cast<std::size_t>(size)); }
    void Reserve(int size) { mBytes.reserve(size < 0 ? 0 : static_cast<std::size_t>(size)); }
    void Assign(const void* data, int size);
    int Size() const { return static_cast<int>(mBytes.size()); }
    bool Empty() const { return mBytes.empty(); }
    const std::uint8_t* GetBytes() const { return mBytes.data(); }
    std::uint8_t* GetBytes() { return mBytes.data(); }
    bool operator==(const StateChunk& o) const { return mBytes == o.mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};
