#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// Xlib's error handlers are process-wide and Qt owns them. Ours are installed once, after Qt's:
// errors and I/O failures of the connections we own are kept here, keyed by connection, and
// everything else goes on to the handler that was there before.
namespace X11Errors {

// Registers a connection of ours. An I/O failure on it ends its thread's use of it (see
// `isBroken`), never the process. Call before handing the connection to another thread.
void adopt(Display* display);
void release(Display* display);
bool isBroken(Display* display);

} // namespace X11Errors

// Collects the X errors of one connection of ours while it lives; the caller syncs before
// reading. One trap per connection at a time.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to answer everything sent so far, then returns the error codes
    // caught since the trap was set or last read, and forgets them.
    std::vector<uint8_t> sync();

private:
    Display* display_;
};

} // namespace platform
