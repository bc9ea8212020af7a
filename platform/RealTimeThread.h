// Marks the stretches in which the calling thread is, or may be, the host's
// audio thread (a process call, a host's parameter change): code that would
// wait on files (opening, reading, even asking for a file's state) checks it
// and takes what is at hand instead. Header only, so that every layer can ask
// without linking this one.
#pragma once

namespace platform {

inline thread_local int tRealTimeDepth = 0;

class RealTimeScope {
public:
    RealTimeScope() { ++tRealTimeDepth; }
    ~RealTimeScope() { --tRealTimeDepth; }
    RealTimeScope(const RealTimeScope&) = delete;
    RealTimeScope& operator=(const RealTimeScope&) = delete;
};

// True inside a RealTimeScope on this thread.
inline bool OnRealTimeThread()
{
    return tRealTimeDepth > 0;
}

} // namespace platform
