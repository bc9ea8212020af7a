/*
 * Writes new file content into a uniquely named temporary file in the target's folder, syncs it,
 * copies the old permissions onto it and renames it over the target. A symbolic link is resolved
 * first, so the link itself survives. Any failure before the rename removes the temporary file and
 * leaves the target untouched.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {
namespace {

bool WriteAll(int fd, std::string_view data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write returning 0 would otherwise loop forever, so it counts as failure like any error
        // other than EINTR.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/", and a bare name gives ".".
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

} // namespace

bool ReplaceFileContent(const std::string& path, std::string_view data)
{
    if (path.empty())
        return false;
    // A link is written through: the file it names is the one replaced.
    std::string target = path;
    struct stat st {};
    bool existed = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char* real = ::realpath(path.c_str(), nullptr);
            if (real) {
                target = real;
                std::free(real);
                existed = ::stat(target.c_str(), &st) == 0;
            } else {
                // A dangling link: create the file it points to.
                char buf[PATH_MAX];
                const ssize_t n = ::readlink(path.c_str(), buf, sizeof(buf) - 1);
                if (n <= 0)
                    return false;
                buf[n] = '\0';
                // A relative link target is taken from the link's folder: a link /x/l pointing to
                // f names /x/f.
                target = buf[0] == '/' ? std::string(buf) : FolderOf(path) + "/" + buf;
            }
        } else {
            existed = true;
        }
        if (existed && !S_ISREG(st.st_mode))
            return false;
        // A file the user made read-only stays as it is, also for a user
        // whom the system would let write it.
        if (existed && (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0))
            return false;
    }

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // O_EXCL refuses an existing name, so a clash moves on to the next counter value. Up to 100
    // names are tried, and any error other than EEXIST ends the attempt.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, data);
    if (ok && existed)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    // The close always runs and its result counts, even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself made durable.
    const int dirFd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace platform
