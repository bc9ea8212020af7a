// Catches X errors of one display connection for a scope. The process-wide
// handler is installed by the outermost trap and the previous one restored
// when the last trap ends; errors of other connections go to the previous
// handler. Nothing here ever exits the process.
#pragma once

#include <X11/Xlib.h>

class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to answer every request sent so far, then tells
    // whether any request of this connection failed since the trap began.
    bool SyncFailed();
    // The resource of the last failed request with a BadWindow or BadDrawable
    // error, 0 when none.
    unsigned long LastBadWindow() const;

private:
    void SyncIfNeeded();

    Display* mDisplay;
    int mErrorsBefore = 0; // errors of the connection when the trap began
};
