/*
 * Builds the list of running applications from the windows the window manager reports.
 * runningApplications() reads the client list from the root window, skips windows whose type is
 * not normal, and has X11ActiveWindow::identify() turn each remaining window's properties into an
 * id and a name. Windows that share an id are merged into one entry. The property helpers return
 * empty results on failure, so the loop needs no error paths of its own. applicationList() hands
 * out either this list or the one installed in its place.
 */
#include "platform/windows/EwmhApplicationList.h"

#include "platform/windows/X11ActiveWindow.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Returns a reference to the pointer, so installApplicationList() can assign through it. The list
// is not owned: whoever installs one keeps it alive until it is replaced.
ApplicationList*& installedApplicationList()
{
    static ApplicationList* list = nullptr;
    return list;
}

struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

// The property's items when it has the type and format asked for; empty otherwise.
std::unique_ptr<unsigned char, XFreeDeleter> property(
    Display* display, Window window, Atom name, Atom type, int format, unsigned long& count)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    count = 0;
    // The length is in 32-bit units: at most 65536 items of format 32, or 262144 bytes of format
    // 8.
    int status = XGetWindowProperty(
        display, window, name, 0, 65536, False, type, &actualType, &actualFormat, &count, &after, &raw);
    // Takes the buffer before the checks, so that the early return frees it too.
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (status != Success || !data || actualType != type || actualFormat != format) {
        count = 0;
        return nullptr;
    }
    return data;
}

std::string text(Display* display, Window window, Atom name, Atom type)
{
    unsigned long count = 0;
    auto data = property(display, window, name, type, 8, count);
    return data ? std::string(reinterpret_cast<char*>(data.get()), count) : std::string();
}

std::vector<unsigned long> longs(Display* display, Window window, Atom name, Atom type)
{
    unsigned long count = 0;
    auto data = property(display, window, name, type, 32, count);
    if (!data)
        return {};
    // Xlib hands 32-bit items back as longs.
    auto* items = reinterpret_cast<unsigned long*>(data.get());
    // Pointers do not convert to unsigned long, so the braces pick the iterator-range constructor
    // and copy the items before `data` frees them.
    return {items, items + count};
}

} // namespace

ApplicationList& applicationList()
{
    // Looked up on each call, so an install or a restore takes effect at the next one. The X11
    // list below is built on the first call that finds nothing installed.
    if (ApplicationList* list = installedApplicationList())
        return *list;
    static EwmhApplicationList ewmh(sharedX11Display());
    return ewmh;
}

void installApplicationList(ApplicationList* list) { installedApplicationList() = list; }

EwmhApplicationList::EwmhApplicationList(Display* display)
    : display_(display)
{
}

std::vector<RunningApplication> EwmhApplicationList::runningApplications()
{
    if (!display_)
        return {};
    // Windows may go away between the list and the questions about them.
    X11ErrorTrap trap(display_);
    auto atom = [this](const char* name) { return XInternAtom(display_, name, False); };
    const Atom windowType = atom("_NET_WM_WINDOW_TYPE");
    const Atom normalType = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    const Atom gtkId = atom("_GTK_APPLICATION_ID");
    const Atom kdeFile = atom("_KDE_NET_WM_DESKTOP_FILE");
    const Atom utf8 = atom("UTF8_STRING");
    const Atom wmPid = atom("_NET_WM_PID");

    std::vector<RunningApplication> apps;
    for (unsigned long window :
        longs(display_, DefaultRootWindow(display_), atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
        // Only ordinary windows: a window without a type counts as one.
        auto types = longs(display_, window, windowType, XA_ATOM);
        // Only the first type counts, the one the window prefers.
        if (!types.empty() && types.front() != normalType)
            continue;
        std::string applicationId = text(display_, window, gtkId, utf8);
        if (applicationId.empty()) {
            applicationId = text(display_, window, kdeFile, utf8);
            // "kate.desktop" becomes "kate" (12 - 8 characters), the form identify() expects,
            // since the lookup adds the suffix again.
            if (applicationId.ends_with(".desktop"))
                applicationId.resize(applicationId.size() - std::string_view(".desktop").size());
        }
        std::string windowClass;
        XClassHint hint{};
        if (XGetClassHint(display_, window, &hint)) {
            if (hint.res_class)
                windowClass = hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        FrontApplication app = X11ActiveWindow::identify(applicationId, windowClass);
        RunningApplication running{app.id, app.name, {}};
        if (auto pid = longs(display_, window, wmPid, XA_CARDINAL); !pid.empty() && pid.front() > 0)
            running.pid = int32_t(pid.front());
        // The first window of an application decides its entry: two windows with the same id and
        // pids 100 and 200 give one entry with pid 100. Windows without an id are never merged, as
        // nothing shows that they belong together.
        bool listed = running.id && std::any_of(apps.begin(), apps.end(), [&](const RunningApplication& a) {
            return a.id == running.id;
        });
        if (!listed)
            apps.push_back(std::move(running));
    }
    trap.sync();
    return apps;
}

} // namespace platform
