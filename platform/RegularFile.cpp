/*
 * Opens a path only when it names a regular file, then reads the file either whole under a byte
 * cap or in pieces at given offsets. OpenRegular is shared by both ways: it opens without
 * blocking, checks the type with fstat on the open descriptor, and records the size and whether
 * nothing was at the path. ReadRegularFile reads to end of file in a growing buffer instead of
 * trusting the stated size. RegularFileReader keeps its descriptor for pread calls until Close or
 * destruction. Failures come back as message text, not exceptions.
 */
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// The message reads, for example, 'Cannot open "/x": ' followed by the C library's text for the
// error.
std::string SystemError(const std::string& what, const std::string& path, int error)
{
    return what + " " + Quoted(path) + ": " + std::strerror(error);
}

std::string TooLarge(const std::string& path, std::uint64_t maxBytes)
{
    return Quoted(path) + " is larger than " + std::to_string(maxBytes) + " bytes";
}

// Owns a descriptor so that every early return closes it. Release hands ownership on to the
// caller.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return mFd; }
    int Release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }

private:
    int mFd;
};

// Opens path for reading when it is a regular file; -1 with the reason otherwise.
int OpenRegular(const std::string& path, std::uint64_t& size, std::string& error, bool& missing)
{
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of
    // waiting; the type check below then refuses it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        // Only ENOENT counts as missing. A path that exists but is denied is a plain failure.
        missing = errno == ENOENT;
        error = SystemError("Cannot open", path, errno);
        return -1;
    }
    struct stat info {};
    // fstat runs on the descriptor, not the path, so the type checked is that of the file actually
    // opened.
    if (::fstat(fd.Get(), &info) != 0) {
        error = SystemError("Cannot examine", path, errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = Quoted(path) + " is not a regular file";
        return -1;
    }
    size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    // Release keeps the destructor from closing the descriptor being returned.
    return fd.Release();
}

} // namespace

RegularFileData ReadRegularFile(const std::string& path, std::uint64_t maxBytes)
{
    RegularFileData result;
    std::uint64_t statSize = 0;
    // The const owner closes the descriptor on every return from this function.
    const FileDescriptor fd(OpenRegular(path, statSize, result.error, result.missing));
    if (fd.Get() < 0)
        return result;
    // An oversized file is refused before any buffer is allocated.
    if (statSize > maxBytes) {
        result.error = TooLarge(path, maxBytes);
        return result;
    }
    // The stated size is only a first guess (a file may grow, and some kernel
    // files state 0): read to the end, one byte beyond the cap at most.
    const std::uint64_t limit = std::min<std::uint64_t>(maxBytes, SIZE_MAX - 1) + 1;
    try {
        std::vector<std::uint8_t>& bytes = result.bytes;
        // One byte more than the stated size lets the read that reports end of file happen without
        // growing the buffer. A 100-byte file gets 101 bytes, is read in full, and the next read
        // returns 0.
        bytes.resize(static_cast<std::size_t>(std::min(statSize + 1, limit)));
        std::size_t used = 0;
        for (;;) {
            if (used == bytes.size()) {
                // A buffer full at limit means the file holds more than maxBytes bytes.
                if (used >= limit) {
                    result.error = TooLarge(path, maxBytes);
                    bytes.clear();
                    bytes.shrink_to_fit();
                    return result;
                }
                // Example with a file that states size 0 and maxBytes 65536: the buffer starts at
                // 1 byte, then grows to max(2, 65536) = 65536, below the limit of 65537.
                const std::uint64_t grown = std::max<std::uint64_t>(used * 2ull, 65536);
                bytes.resize(static_cast<std::size_t>(std::min(grown, limit)));
            }
            const ssize_t n = ::read(fd.Get(), bytes.data() + used, bytes.size() - used);
            // A read broken by a signal is simply retried.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.error = SystemError("Cannot read", path, errno);
                bytes.clear();
                bytes.shrink_to_fit();
                return result;
            }
            if (n == 0)
                break;
            used += static_cast<std::size_t>(n);
        }
        bytes.resize(used);
    } catch (const std::bad_alloc&) {
        result.bytes = {};
        result.error = "Not enough memory to read " + Quoted(path);
        return result;
    }
    result.ok = true;
    return result;
}

bool RegularFileReader::Open(const std::string& path)
{
    // Close clears the previous error, so after a failed Open, mError holds only this attempt's
    // reason. The missing flag is not kept.
    Close();
    bool missing = false;
    mFd = OpenRegular(path, mSize, mError, missing);
    return mFd >= 0;
}

void RegularFileReader::Close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mSize = 0;
    mError.clear();
}

// pread takes an absolute offset and leaves the descriptor's own position alone. The loop gathers
// short reads and stops at end of file or an error. A closed reader returns 0.
std::size_t RegularFileReader::ReadAt(std::uint64_t offset, void* out, std::size_t n) const
{
    std::size_t done = 0;
    auto* bytes = static_cast<std::uint8_t*>(out);
    while (mFd >= 0 && done < n) {
        const ssize_t got = ::pread(mFd, bytes + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace platform
