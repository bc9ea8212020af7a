// Reader of RIFF/WAVE files for the sample pool and the wave-table import.
// It accepts integer PCM of 8, 16 or 24 bits and IEEE floats of 32 or 64 bits,
// finds the first "data" chunk that follows a usable "fmt " chunk, and
// delivers the values as doubles, interleaved or one buffer per channel.
//
// The file is read whole through platform::ReadRegularFile and parsed in
// memory; the reader keeps a read position at the data like a file handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WavReader {
public:
    // The whole file is held while it is converted, next to the converted
    // floats (up to four times an 8-bit file's size). 1 GiB bounds a sample
    // the pool will keep in memory on a 64-bit host; a 32-bit host shares at
    // most 4 GiB of address space with everything else it runs, so 128 MiB.
    static constexpr std::uint64_t kMaxFileBytes = sizeof(void*) >= 8 ? (1ull << 30) : (128ull << 20);
    // Frames of more channels than this are not split into buffers.
    static constexpr int kMaxDeinterleavedChannels = 64;

    // Reads and parses the file; true when a usable data chunk was found,
    // with the read position at its first byte. False otherwise, with Error()
    // saying why and nothing held.
    bool Open(const std::string& path);
    // The same for a file already in memory.
    bool OpenBytes(std::vector<std::uint8_t> bytes);
    // Up to min(n, channels x frames) values in file order from the read
    // position; fewer at the end of the file. Returns the count stored.
    std::uint32_t ReadSamples(double* out, std::uint32_t n);
    // Up to min(maxFrames, frames) whole frames from the read position, the
    // first min(bufferCount, channels) channels into buffers 0.. in order;
    // bufferCount <= 0 means one buffer per channel. Buffers beyond the
    // channel count repeat the channels (a mono file fills both of a stereo
    // pair). Returns the frames read; 0 for more than 64 channels.
    std::uint32_t ReadDeinterleaved(double** buffers, std::uint32_t maxFrames, int bufferCount);
    void Close();

    const std::string& Path() const { return mPath; }
    const std::string& Error() const { return mError; }
    // Frames in the data chunk, at most as many as the file holds.
    std::uint32_t Frames() const { return mFrames; }
    // Offset of the first data byte; -1 before a data chunk was found.
    std::int64_t DataPosition() const { return mDataPosition; }
    // 8, 16 or 24 for integers, 32 or 64 for floats; 0 when refused.
    int Bits() const { return mBits; }
    int Channels() const { return mChannels; }
    int SampleRate() const { return mSampleRate; }

private:
    bool Parse();
    bool Fail(const std::string& why);
    double ValueAt(std::size_t offset) const;

    std::string mPath;
    std::string mError;
    std::vector<std::uint8_t> mBytes;
    std::size_t mPosition = 0; // read position in mBytes
    bool mOpen = false;
    std::uint32_t mFrames = 0;
    std::int64_t mDataPosition = -1;
    int mBits = 0;
    int mChannels = 0;
    int mSampleRate = 0;
};
