// Keeps a lost display connection from ending the process: Xlib's default
// I/O error handler exits. While a guard of a connection lives, a
// process-wide handler returns for it instead (Xlib then calls the
// connection's exit handler and makes its further calls do nothing) and
// passes other connections to the handler it replaced; the last guard puts
// that handler back.
#pragma once

#include <X11/Xlib.h>

class XIOErrorGuard {
public:
    explicit XIOErrorGuard(Display* display);
    ~XIOErrorGuard();
    XIOErrorGuard(const XIOErrorGuard&) = delete;
    XIOErrorGuard& operator=(const XIOErrorGuard&) = delete;

private:
    Display* mDisplay;
};
