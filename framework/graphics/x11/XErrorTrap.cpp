/*
 * Keeps per-connection trap state in a map guarded by one mutex, and points Xlib's process-wide
 * error handler at OnXError while any connection has a trap. Each trap records the connection's
 * error count when it begins. SyncFailed and the destructor first wait for unanswered requests, so
 * errors of the trap's own requests are counted before the trap compares counts or unregisters.
 */
#include "framework/graphics/x11/XErrorTrap.h"

#include <map>
#include <mutex>

namespace {

// Shared by all nested traps of one connection: depth counts the live traps, and errors only grows
// until the outermost trap ends and the entry is erased.
struct TrapState {
    int depth = 0;
    int errors = 0;
    unsigned long lastBadWindow = 0;
};

std::mutex gMutex;
int gInstalled = 0;
XErrorHandler gPrevious = nullptr;
std::map<Display*, TrapState> gTraps;

int OnXError(Display* display, XErrorEvent* e)
{
    XErrorHandler forward = nullptr;
    {
        std::lock_guard lock(gMutex);
        auto it = gTraps.find(display);
        if (it != gTraps.end()) {
            ++it->second.errors;
            if (e->error_code == BadWindow || e->error_code == BadDrawable)
                it->second.lastBadWindow = e->resourceid;
            return 0;
        }
        forward = gPrevious;
    }
    // The previous handler is called after the lock is released, so it may itself open a trap
    // without deadlocking on gMutex.
    return forward ? forward(display, e) : 0;
}

} // namespace

XErrorTrap::XErrorTrap(Display* display) : mDisplay(display)
{
    std::lock_guard lock(gMutex);
    TrapState& s = gTraps[display];
    mErrorsBefore = s.errors;
    if (s.depth++ == 0 && gInstalled++ == 0)
        gPrevious = XSetErrorHandler(OnXError);
}

XErrorTrap::~XErrorTrap()
{
    // XSync runs OnXError, which takes gMutex, so the sync has to happen before the lock is taken
    // here.
    SyncIfNeeded();
    std::lock_guard lock(gMutex);
    auto it = gTraps.find(mDisplay);
    if (it == gTraps.end() || --it->second.depth > 0)
        return;
    gTraps.erase(it);
    if (--gInstalled == 0) {
        // Put the previous handler back, unless someone installed another
        // one after ours: that one stays.
        XErrorHandler current = XSetErrorHandler(gPrevious);
        if (current != OnXError)
            XSetErrorHandler(current);
    }
}

void XErrorTrap::SyncIfNeeded()
{
    // Only a round trip when requests are still unanswered.
    if (NextRequest(mDisplay) - 1 > LastKnownRequestProcessed(mDisplay))
        XSync(mDisplay, False);
}

bool XErrorTrap::SyncFailed()
{
    SyncIfNeeded();
    std::lock_guard lock(gMutex);
    auto it = gTraps.find(mDisplay);
    return it != gTraps.end() && it->second.errors > mErrorsBefore;
}

unsigned long XErrorTrap::LastBadWindow() const
{
    std::lock_guard lock(gMutex);
    auto it = gTraps.find(mDisplay);
    return it == gTraps.end() ? 0 : it->second.lastBadWindow;
}
