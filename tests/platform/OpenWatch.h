// Counts the opens of one file (inotify), to see whether code under test
// touched a file's content: asking for its state (stat) is no open.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace testutil {

class OpenWatch {
public:
    // Closes are watched too: inotify merges an event with an identical
    // unread one before it, so opens without them in between would count once.
    explicit OpenWatch(const std::string& path)
        : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          mWatch(::inotify_add_watch(mFd, path.c_str(), IN_OPEN | IN_CLOSE))
    {
    }
    ~OpenWatch()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Watching() const { return mFd >= 0 && mWatch >= 0; }
    // Opens since the last call (or since the watch began).
    int Opens()
    {
        int opens = 0;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(mFd, buf, sizeof buf);
            if (n <= 0)
                return opens;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->mask & IN_OPEN)
                    ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int mFd;
    int mWatch;
};

} // namespace testutil
