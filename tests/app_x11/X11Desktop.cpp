/*
 * Prepares the private X display on which the program's tests run and reads back what happened
 * there. Construction goes in stages, each relying on the one before: connect, route the
 * clipboard's key presses into the key sender, start the paste sink as a child process, then wait
 * until its window is managed, active and painted. A stage that fails stores its reason in
 * `missing_` and returns before `ready_` is set. Afterwards tests ask the sink for its text over a
 * line protocol, or sample pixels of the root window to see what is on the screen.
 */
#include "tests/app_x11/X11Desktop.h"

#include "app/textio/Clipboard.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/windows/X11WindowFocus.h"
#include "platform/x11/X11Connection.h"
#include "tests/app_x11/AppX11TestEnvironment.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test {
namespace {

// Whether a window manager has taken `window` on: it puts WM_STATE on the windows it manages.
bool isManaged(Display* display, unsigned long window)
{
    Atom state = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A window without the property still yields Success, with type None and no items, so the type
    // and the count have to be checked as well.
    bool managed = XGetWindowProperty(display, window, state, 0, 2, False, state, &type, &format, &count,
                       &after, &data)
            == Success
        && type == state && count >= 1;
    if (data)
        XFree(data);
    return managed;
}

// The newest window of class `windowClass` among those the window manager lists (in the order
// they were mapped).
std::optional<unsigned long> listedClientOfClass(Display* display, const std::string& windowClass)
{
    Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW, &type, &format,
            &count, &after, &data)
        != Success)
        return std::nullopt;
    std::optional<unsigned long> found;
    // Xlib hands out 32-bit items as an array of unsigned long, eight bytes each on 64-bit Linux,
    // hence this cast and the format check in the loop. When the property is absent the count is 0
    // and the null pointer is never read.
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && format == 32; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display, windows[i], &hint))
            continue;
        // No break after a match: a later window overwrites an earlier one, so the last in the
        // list wins.
        if (hint.res_class && windowClass == hint.res_class)
            found = windows[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (data)
        XFree(data);
    return found;
}

} // namespace

// `seconds` bounds each of the two waits separately, so a call can take about twice that long
// before it gives up.
std::optional<unsigned long> activateClientOfClass(Display* display, const std::string& windowClass, double seconds)
{
    std::optional<unsigned long> window;
    if (!spinUntil([&] { return (window = listedClientOfClass(display, windowClass)).has_value(); }, seconds))
        return std::nullopt;
    platform::X11WindowFocus focus(display);
    if (!focus.activate(*window) || !spinUntil([&] { return focus.activeWindow() == *window; }, seconds))
        return std::nullopt;
    return window;
}

X11Desktop::X11Desktop()
{
    auto& environment = x11TestEnvironment();
    if (environment.displayName().empty() || !windowManagerRunning()) {
        missing_ = "Xvfb or openbox is not available";
        return;
    }
    display_ = XOpenDisplay(environment.displayName().c_str());
    sender_ = platform::X11KeySender::open(environment.displayName(), expected_);
    if (!display_ || !sender_) {
        missing_ = "no XTest on the private display";
        return;
    }
    // The lambda captures `this` and uses `sender_`, so it must not outlive this object; the
    // destructor replaces it. Flags other than command and shift are dropped.
    lexora::Clipboard::installKeyPoster({[this](uint16_t keyCode, uint64_t flags) {
                                             uint32_t modifiers = 0;
                                             if (flags & lexora::Clipboard::kCommandFlag)
                                                 modifiers |= platform::KeyModifiers::command;
                                             if (flags & lexora::Clipboard::kShiftFlag)
                                                 modifiers |= platform::KeyModifiers::shift;
                                             sender_->press(keyCode, modifiers);
                                         },
        {}});
    sink_
        = std::make_unique<ChildProcess>(pasteSinkProgram(), std::vector<std::string>{"QT_QPA_PLATFORM=xcb"});
    std::string ready = sink_->readLine();
    if (!ready.starts_with("ready ")) {
        missing_ = "the paste sink did not start";
        return;
    }
    // Skips the six characters of "ready " and reads the rest as a decimal window ID: "ready
    // 4194311" gives 4194311.
    sinkWindow_ = std::stoul(ready.substr(6));
    // Whether the manager focuses a new window on its own depends on its focus-stealing rules and
    // the window's user time; a pager's request, sent once it manages the window, it always grants.
    if (!spinUntil([&] { return isManaged(display_, sinkWindow_); }, 30)) {
        missing_ = "the window manager did not manage the paste sink";
        return;
    }
    platform::X11WindowFocus focus(platform::sharedX11Display());
    if (!focus.activate(sinkWindow_) || !spinUntil([&] { return focus.activeWindow() == sinkWindow_; }, 30)) {
        missing_ = "the window manager did not activate the paste sink";
        return;
    }
    // Its white field covers the screen once painted; the screen grabs compare against it.
    if (!spinUntil([&] { return pixel(640, 400) == 0xFFFFFF && pixel(100, 700) == 0xFFFFFF; })) {
        missing_ = "the paste sink did not paint";
        return;
    }
    ready_ = true;
}

X11Desktop::~X11Desktop()
{
    // Goes first, so that no paste can reach the key sender through a destroyed object.
    lexora::Clipboard::installKeyPoster({});
    sink_.reset();
    if (display_)
        XCloseDisplay(display_);
}

std::string X11Desktop::sinkText()
{
    // One request, one reply line: a reply left unread would be taken for the answer to the next
    // request.
    sink_->send("text");
    return sink_->readLine();
}

bool X11Desktop::sinkShows(const std::string& expected, double seconds)
{
    return spinUntil([&] { return sinkText() == expected; }, seconds);
}

uint32_t X11Desktop::pixel(int x, int y) { return rootPixel(display_, x, y); }

uint32_t rootPixel(Display* display, int x, int y)
{
    // Reading from the root includes the windows visible above it, so this is what the screen
    // shows at that point. The point must lie on the screen, or the server answers with an error.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    // Keeps the low 24 bits, so 0xFFFFFFFF compares equal to 0xFFFFFF. A failed grab returns 0,
    // the same as a black pixel.
    uint32_t value = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

} // namespace test
