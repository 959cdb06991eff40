#include "platform/x11/X11ServerMark.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <random>

namespace platform {
namespace {

std::string randomMark()
{
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string mark;
    for (size_t i = 0; i < X11ServerMark::kLength; ++i)
        mark += "0123456789abcdef"[digit(random)];
    return mark;
}

// The first mark on the root window; "" when there is none, nullopt when something else is there.
std::optional<std::string> firstMark(Display* display, Atom atom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string mark;
    int read = XGetWindowProperty(display, DefaultRootWindow(display), atom, 0,
        long(X11ServerMark::kLength / 4), False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (read == Success && data && type == XA_STRING && format == 8)
        mark.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    if (read == Success && type == None)
        return std::string();
    if (mark.size() != X11ServerMark::kLength
        || mark.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return mark;
}

} // namespace

X11ServerMark::X11ServerMark(Display* display, std::string text)
    : display_(display)
    , text_(std::move(text))
{
}

X11ServerMark::~X11ServerMark()
{
    if (display_)
        XCloseDisplay(display_);
}

std::unique_ptr<X11ServerMark> X11ServerMark::take(const std::string& displayName)
{
    if (displayName.empty())
        return nullptr;
    Display* display = openX11Display(displayName);
    if (!display)
        return nullptr;
    Atom atom = XInternAtom(display, kAtom, False);
    std::optional<std::string> mark = firstMark(display, atom);
    if (mark && mark->empty()) {
        // Appended, not replaced: of two clients that found none, both read the one that came first.
        std::string own = randomMark();
        XChangeProperty(display, DefaultRootWindow(display), atom, XA_STRING, 8, PropModeAppend,
            reinterpret_cast<const unsigned char*>(own.data()), int(own.size()));
        mark = firstMark(display, atom);
    }
    if (!mark || mark->empty()) {
        // Something else sits in the property: there is no mark of ours to read.
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11ServerMark>(new X11ServerMark(display, std::move(*mark)));
}

} // namespace platform
