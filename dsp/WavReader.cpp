/*
 * Parses a RIFF/WAVE source and converts its sample values to doubles; the source is either a file
 * read through platform::RegularFileReader or a byte vector held in memory. Open and OpenBytes
 * reset every member through Close, then call Parse, which walks the chunk headers and leaves
 * mPosition at the first data byte. ReadSamples and ReadDeinterleaved then pull whole values or
 * frames into mBlock through ReadBlock, convert each with ValueAt and move mPosition on. ReadAt
 * hides which source is in use. Every parse failure goes through Fail, which closes the reader but
 * keeps a message in mError.
 */
#include "dsp/WavReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::uint32_t Le16(const std::uint8_t* p)
{
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t Le32(const std::uint8_t* p)
{
    // Bytes 01 02 03 04 give 0x04030201.
    return Le16(p) | Le16(p + 2) << 16;
}

std::uint64_t Le64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
}

bool IsId(const std::uint8_t* p, const char* id)
{
    // Compares exactly four bytes, so p needs four readable bytes and no terminator.
    return std::memcmp(p, id, 4) == 0;
}

bool UsableFormat(std::uint32_t tag, std::uint32_t bits)
{
    // Tag 1 is integer PCM and tag 3 is IEEE float; any other tag, or any other depth for these
    // tags, is refused.
    if (tag == 1)
        return bits == 8 || bits == 16 || bits == 24;
    if (tag == 3)
        return bits == 32 || bits == 64;
    return false;
}

// A NaN or infinity in a float file would reach the host's output unfiltered
// ("Sample Drop") and poison every filter state after it.
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

// Values are converted in blocks of about this many bytes.
constexpr std::size_t kBlockBytes = 64 * 1024;

bool WavReader::Open(const std::string& path)
{
    // Closing first keeps nothing of an earlier source (handle, bytes, format, position) in this
    // parse.
    Close();
    // Set after Close so that Fail can name the path in its message.
    mPath = path;
    if (!mFile.Open(path)) {
        mError = mFile.Error();
        return false;
    }
    return Parse();
}

bool WavReader::OpenBytes(std::vector<std::uint8_t> bytes)
{
    Close();
    // mPath stays empty here, so Fail's messages carry no path.
    mBytes = std::move(bytes);
    mInMemory = true;
    return Parse();
}

void WavReader::Close()
{
    mPath.clear();
    mError.clear();
    mFile.Close();
    mBytes = {};
    mInMemory = false;
    mBlock = {};
    mPosition = 0;
    mOpen = false;
    mFrames = 0;
    mDataPosition = -1;
    mBits = 0;
    mChannels = 0;
    mSampleRate = 0;
}

bool WavReader::Fail(const std::string& why)
{
    // Copied because Close clears mPath; Close also clears mError, which is why the message is set
    // last.
    const std::string path = mPath;
    Close();
    mError = path.empty() ? why : "\"" + path + "\": " + why;
    return false;
}

std::uint64_t WavReader::SourceSize() const
{
    return mInMemory ? mBytes.size() : mFile.Size();
}

std::size_t WavReader::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const
{
    if (!mInMemory)
        return mFile.ReadAt(offset, out, n);
    if (offset >= mBytes.size())
        return 0;
    // Clamped to the bytes left: with 10 bytes, offset 8 and n 4, only 2 are copied.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(n, mBytes.size() - offset));
    std::memcpy(out, mBytes.data() + offset, count);
    return count;
}

bool WavReader::Parse()
{
    // 64-bit offsets: a chunk size near 4 GiB must not wrap the position
    // around on the 32-bit build and walk the same chunks for ever.
    const std::uint64_t size = SourceSize();
    std::uint8_t riff[12];
    // The 12 bytes are "RIFF", a size and "WAVE"; the RIFF size itself is not used.
    if (ReadAt(0, riff, sizeof riff) != sizeof riff || !IsId(riff, "RIFF") || !IsId(riff + 8, "WAVE"))
        return Fail("not a RIFF/WAVE file");

    std::string formatProblem; // the last format refused, for the message
    bool dataBeforeFormat = false;
    std::uint64_t pos = 12;
    for (int chunks = 0;; ++chunks) {
        std::uint8_t header[8];
        if (pos + 8 > size || ReadAt(pos, header, sizeof header) != sizeof header) {
            // A refused format is reported first, but only if no later format chunk was usable;
            // then data seen too early; then no data at all.
            if (!formatProblem.empty() && mBits == 0)
                return Fail(formatProblem);
            if (dataBeforeFormat)
                return Fail("the data comes before a usable format chunk");
            return Fail("no data chunk");
        }
        // Tested after a header was read, so a source that simply ends after kMaxChunks chunks
        // gets the end-of-file message instead.
        if (chunks == kMaxChunks)
            return Fail("more than " + std::to_string(kMaxChunks) + " chunks before the data");
        const std::uint32_t chunkSize = Le32(header + 4);
        pos += 8;

        // A "fmt " chunk shorter than 16 bytes is skipped like an unknown chunk.
        if (IsId(header, "fmt ") && chunkSize >= 16) {
            // Each format chunk resets the format, so a refused one after a usable one leaves
            // mBits 0.
            mBits = mChannels = mSampleRate = 0;
            // A chunk whose 16 bytes are not all there cannot be skipped either.
            std::uint8_t f[16];
            if (pos + 16 > size || ReadAt(pos, f, sizeof f) != sizeof f)
                return Fail("the format chunk is cut short");
            const std::uint32_t tag = Le16(f);
            const std::uint32_t channels = Le16(f + 2);
            const std::uint32_t rate = Le32(f + 4);
            // Bytes 8 to 13 are not read; the frame size comes from channels and bits alone.
            const std::uint32_t bits = Le16(f + 14);
            if (UsableFormat(tag, bits) && channels >= 1) {
                mBits = static_cast<int>(bits);
                mChannels = static_cast<int>(channels);
                mSampleRate = static_cast<int>(rate);
            } else {
                char text[96];
                std::snprintf(text, sizeof text, "unsupported format (tag 0x%04X, %u bits, %u channels)",
                              static_cast<unsigned>(tag), static_cast<unsigned>(bits), static_cast<unsigned>(channels));
                formatProblem = text;
            }
        } else if (IsId(header, "data") && chunkSize != 0) {
            if (mBits != 0) {
                // At least 1, since bits are at least 8 and channels at least 1; 2 channels of 24
                // bits give 6.
                const std::uint64_t frameBytes = static_cast<std::uint64_t>(mChannels) * mBits / 8;
                // The header's size never claims more than the file holds, so
                // no caller allocates for frames that are not there.
                const std::uint64_t available = (size - pos) / frameBytes;
                // Example: chunk size 1000 at 6 bytes a frame gives 166 frames, the last 4 bytes
                // ignored; with only 600 bytes left in the source it gives 100.
                mFrames = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunkSize / frameBytes, available));
                mDataPosition = static_cast<std::int64_t>(pos);
                mPosition = pos;
                mOpen = true;
                return true;
            }
            // The chunk is skipped and the walk goes on, so a data chunk after a later usable
            // format chunk is still found.
            dataBeforeFormat = true;
        }
        // Chunks are skipped by their stated size alone, without a pad byte
        // after an odd size; a "fmt " chunk's size includes what was read.
        pos += chunkSize;
        if (pos > size)
            return Fail("a chunk runs past the end of the file");
    }
}

double WavReader::ValueAt(const std::uint8_t* p) const
{
    switch (mBits) {
    case 8:
        // Unsigned: byte 0 gives -1.0, 128 gives 0.0, 255 gives 0.9921875.
        return p[0] / 128.0 - 1.0;
    case 16:
        // -32768 gives -1.0 and 32767 gives about 0.99997.
        return static_cast<std::int16_t>(Le16(p)) / 32768.0;
    case 24: {
        // Sign from the top bit: shift the 24 bits to the top of 32 and back.
        const std::int32_t s = static_cast<std::int32_t>((Le16(p) | static_cast<std::uint32_t>(p[2]) << 16) << 8) >> 8;
        // Bytes FF FF FF give -1, so -1 / 8388608; bytes 00 00 80 give -8388608, so -1.0.
        return s / 8388608.0;
    }
    case 32:
        // The bytes are taken as the float's bit pattern; Finite then turns a NaN or infinity into
        // 0.
        return Finite(std::bit_cast<float>(Le32(p)));
    case 64:
        return Finite(std::bit_cast<double>(Le64(p)));
    default:
        return 0.0;
    }
}

std::size_t WavReader::ReadBlock(std::uint64_t maxBytes, std::size_t unit)
{
    // Rounded down to whole units: 24-bit values (unit 3) give 65535 bytes. mBlock only grows.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, kBlockBytes / unit * unit));
    if (mBlock.size() < wanted)
        mBlock.resize(wanted);
    // A short read at the end is cut to whole units, so a partial value or frame is never
    // converted and its bytes are not counted into mPosition.
    const std::size_t got = ReadAt(mPosition, mBlock.data(), wanted) / unit * unit;
    mPosition += got;
    return got;
}

std::uint32_t WavReader::ReadSamples(double* out, std::uint32_t n)
{
    if (!mOpen)
        return 0;
    const std::size_t valueBytes = static_cast<std::size_t>(mBits / 8);
    const std::uint64_t inData = static_cast<std::uint64_t>(mChannels) * mFrames;
    // Example: 1000 stereo frames allow at most 2000 values.
    const auto wanted = static_cast<std::uint32_t>(std::min(static_cast<std::uint64_t>(n), inData));
    std::uint32_t count = 0;
    while (count < wanted) {
        const std::size_t got = ReadBlock(static_cast<std::uint64_t>(wanted - count) * valueBytes, valueBytes);
        // ReadBlock returns 0 once the source has no whole value left.
        if (got == 0)
            break; // the end of the file
        for (std::size_t off = 0; off < got; off += valueBytes)
            out[count++] = ValueAt(mBlock.data() + off);
    }
    return count;
}

std::uint32_t WavReader::ReadDeinterleaved(double** buffers, std::uint32_t maxFrames, int bufferCount)
{
    // More than kMaxDeinterleavedChannels channels returns 0 without reading anything.
    if (!mOpen || mChannels > kMaxDeinterleavedChannels)
        return 0;
    if (bufferCount <= 0)
        bufferCount = mChannels;
    // At least 1 after the line above, so the modulo below never divides by 0; a mono file with
    // bufferCount 2 stores 1 channel.
    const int stored = std::min(bufferCount, mChannels);
    const std::size_t valueBytes = static_cast<std::size_t>(mBits / 8);
    const std::size_t frameBytes = valueBytes * static_cast<std::size_t>(mChannels);
    const std::uint32_t wanted = std::min(maxFrames, mFrames);

    std::uint32_t done = 0;
    while (done < wanted) {
        // A short last frame ends the read.
        const std::size_t got = ReadBlock(static_cast<std::uint64_t>(wanted - done) * frameBytes, frameBytes);
        if (got == 0)
            break;
        // Only the first `stored` channels of each frame are converted; the other bytes of the
        // frame are passed over.
        for (std::size_t off = 0; off < got; off += frameBytes, ++done)
            for (int c = 0; c < stored; ++c)
                buffers[c][done] = ValueAt(mBlock.data() + off + static_cast<std::size_t>(c) * valueBytes);
    }
    // Example: 2 stored channels and 5 buffers make buffers 2, 3 and 4 copies of 0, 1 and 0.
    for (int k = stored; k < bufferCount; ++k)
        std::copy(buffers[k % stored], buffers[k % stored] + done, buffers[k]);
    return done;
}
