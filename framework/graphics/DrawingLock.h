// One thread draws with cairo at a time. The editors of several plug-in
// objects may run on different host threads; besides the pictures and fonts
// they share (immutable, or guarded by cairo itself), cairo keeps
// process-wide pools of its own objects (contexts, clips, patterns) that it
// hands between threads with atomics a thread checker cannot follow. Every
// drawing and text measuring holds this lock. It is never taken while a
// plug-in lock is held (a paint takes milliseconds), and it may be taken again
// by the thread that holds it (a paint that opens a dialog).
#pragma once

#include <mutex>

namespace gfx {

std::recursive_mutex& DrawingMutex();

class DrawingLock {
public:
    DrawingLock() : mLock(DrawingMutex()) {}

private:
    std::lock_guard<std::recursive_mutex> mLock;
};

} // namespace gfx
