#include "platform/x11/X11Errors.h"

#include <X11/Xlib.h>

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::set<Display*> own;
    std::set<Display*> broken;
    std::map<Display*, std::vector<uint8_t>> trapped; // connections with a trap set
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIO = nullptr;
    bool installed = false;
};

// Never destroyed: Xlib calls our handlers for as long as the process has a connection, and a
// reader's thread may outlive static destruction when the X server does not answer its last request.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

int onError(Display* display, XErrorEvent* event)
{
    Registry& r = registry();
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(r.mutex);
        if (auto it = r.trapped.find(display); it != r.trapped.end()) {
            it->second.push_back(event->error_code);
            return 0;
        }
        if (r.own.contains(display))
            return 0; // an error nobody waits for on our connection: not Qt's business
        previous = r.previousError;
    }
    return previous ? previous(display, event) : 0;
}

int onIOError(Display* display)
{
    Registry& r = registry();
    XIOErrorHandler previous = nullptr;
    {
        std::lock_guard lock(r.mutex);
        if (r.own.contains(display)) {
            r.broken.insert(display);
            return 0;
        }
        previous = r.previousIO;
    }
    return previous ? previous(display) : 0;
}

// Called by Xlib after the I/O handler returned for one of ours: the connection is dead, the
// thread that uses it notices `isBroken` and ends; the process goes on.
void onIOExit(Display*, void*) { }

} // namespace

namespace X11Errors {

void adopt(Display* display)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.installed) {
        r.installed = true;
        r.previousError = XSetErrorHandler(onError);
        r.previousIO = XSetIOErrorHandler(onIOError);
    }
    r.own.insert(display);
    XSetIOErrorExitHandler(display, onIOExit, nullptr);
}

void release(Display* display)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.own.erase(display);
    r.broken.erase(display);
    r.trapped.erase(display);
}

bool isBroken(Display* display)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.broken.contains(display);
}

} // namespace X11Errors

X11ErrorTrap::X11ErrorTrap(Display* display)
    : display_(display)
{
    X11Errors::adopt(display);
    XSync(display_, False); // errors of earlier requests are not ours to report
    std::lock_guard lock(registry().mutex);
    registry().trapped[display_].clear();
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (!X11Errors::isBroken(display_))
        XSync(display_, False);
    std::lock_guard lock(registry().mutex);
    registry().trapped.erase(display_);
}

std::vector<uint8_t> X11ErrorTrap::sync()
{
    if (!X11Errors::isBroken(display_))
        XSync(display_, False);
    std::lock_guard lock(registry().mutex);
    return std::exchange(registry().trapped[display_], {});
}

} // namespace platform
