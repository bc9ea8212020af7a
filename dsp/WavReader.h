// Reader of RIFF/WAVE files for the sample pool and the wave-table import.
// It accepts integer PCM of 8, 16 or 24 bits and IEEE floats of 32 or 64 bits,
// finds the first "data" chunk that follows a usable "fmt " chunk, and
// delivers the values as doubles, interleaved or one buffer per channel.
//
// Open reads the chunk headers only (through platform::RegularFileReader), so
// a caller judges the format and the length before any data is read; the
// values are then read in blocks from a position kept like a file handle's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegularFile.h"

class WavReader {
public:
    // Frames of more channels than this are not split into buffers.
    static constexpr int kMaxDeinterleavedChannels = 64;
    // Chunks walked before the data at most: a real file has a handful, and a
    // file of millions of empty chunks must not cost a read each.
    static constexpr int kMaxChunks = 4096;

    // Opens the file and walks its chunk headers; true when a usable data
    // chunk was found, with the read position at its first byte. False
    // otherwise, with Error() saying why and the file closed.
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
    double ValueAt(const std::uint8_t* p) const;
    // Up to n bytes from offset, from the file or the bytes in memory.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const;
    std::uint64_t SourceSize() const;
    // Up to maxBytes (whole values of `unit` bytes) from the read position
    // into mBlock; the count read, 0 at the end.
    std::size_t ReadBlock(std::uint64_t maxBytes, std::size_t unit);

    std::string mPath;
    std::string mError;
    platform::RegularFileReader mFile;
    std::vector<std::uint8_t> mBytes; // the source when opened from memory
    bool mInMemory = false;
    std::vector<std::uint8_t> mBlock; // values being converted
    std::uint64_t mPosition = 0;      // read position
    bool mOpen = false;
    std::uint32_t mFrames = 0;
    std::int64_t mDataPosition = -1;
    int mBits = 0;
    int mChannels = 0;
    int mSampleRate = 0;
};
