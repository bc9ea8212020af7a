/*
 * Counts live guards per connection in a mutex-guarded map. The first guard of any connection
 * installs OnIOError, which returns 0 for guarded connections and forwards the others. Once the
 * map is empty, the destructor puts the previous handler back.
 */
#include "framework/graphics/x11/XIOErrorGuard.h"

#include <map>
#include <mutex>

namespace {

std::mutex gMutex;
std::map<Display*, int> gGuarded;
XIOErrorHandler gPrevious = nullptr;

int OnIOError(Display* display)
{
    XIOErrorHandler forward = nullptr;
    {
        std::lock_guard lock(gMutex);
        if (gGuarded.count(display))
            return 0;
        forward = gPrevious;
    }
    // This runs after unlocking, so the previous handler can itself use a guard.
    return forward ? forward(display) : 0;
}

} // namespace

XIOErrorGuard::XIOErrorGuard(Display* display) : mDisplay(display)
{
    std::lock_guard lock(gMutex);
    if (gGuarded.empty())
        gPrevious = XSetIOErrorHandler(OnIOError);
    ++gGuarded[display];
}

XIOErrorGuard::~XIOErrorGuard()
{
    std::lock_guard lock(gMutex);
    auto it = gGuarded.find(mDisplay);
    if (it != gGuarded.end() && --it->second == 0)
        gGuarded.erase(it);
    if (!gGuarded.empty())
        return;
    // A handler someone installed after ours stays.
    const XIOErrorHandler current = XSetIOErrorHandler(gPrevious);
    if (current != OnIOError)
        XSetIOErrorHandler(current);
}
