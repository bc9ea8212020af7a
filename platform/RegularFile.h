// The one way the plug-in reads a file: only a regular file is opened, the
// open never blocks (a FIFO or device path cannot stall the host), and the
// caller's size cap is checked before anything large is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RegularFileData {
    bool ok = false;
    std::vector<std::uint8_t> bytes; // the whole file when ok
    std::string error;               // why the file was refused when not ok
    bool missing = false;            // not ok because nothing is at path
};

// Reads the regular file at path whole. A FIFO, device, socket or folder is
// refused, and so is a file larger than maxBytes (it is not read).
RegularFileData ReadRegularFile(const std::string& path, std::uint64_t maxBytes);

// A regular file opened under the same rules and read piece by piece, for
// readers that judge a header before they take what it names.
class RegularFileReader {
public:
    RegularFileReader() = default;
    ~RegularFileReader() { Close(); }
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // False with Error() set when the path is no regular file or cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return mFd >= 0; }
    // The size the file had when it was opened.
    std::uint64_t Size() const { return mSize; }
    // Up to n bytes from offset; fewer at the end of the file or on an error.
    std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t n) const;
    const std::string& Error() const { return mError; }

private:
    int mFd = -1;
    std::uint64_t mSize = 0;
    std::string mError;
};

} // namespace platform
