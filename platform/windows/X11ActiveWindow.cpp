/*
 * Keeps track of the active window and of keyboard grabs by other clients, and works out which
 * application a window belongs to. The constructor opens a connection, reads the first state and
 * starts run(), after which that thread alone talks to the server. readActive() stores each new
 * state under mutex_, where frontApplication() and frontWindowClass() pick it up without a round
 * trip. Changes reach subscribers through calls posted to the main loop. identify() and
 * desktopEntry() use no connection or object state, so they also serve callers without a watcher.
 */
#include "platform/windows/X11ActiveWindow.h"

#include "base/MainLoop.h"
#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gio/gdesktopappinfo.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

// Defined here so that the header needs no Xlib. The display stays null when no server could be
// opened. The atoms are interned once, which spares each later read the round trips.
struct X11ActiveWindow::Connection {
    Display* display = nullptr;
    Atom activeAtom = None;
    Atom pidAtom = None;
    Atom gtkIdAtom = None;
    Atom kdeFileAtom = None;
    Atom utf8Atom = None;
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

namespace {

// Windows vanish between an event and the questions about them; their errors are expected.
// Errors of other connections go to the handler that was there before.
XErrorHandler previousHandler = nullptr;
// Atomic because Xlib calls the handler on whichever thread is reading from a connection, while
// the constructor and destructor change this on theirs.
std::atomic<Display*> quietDisplay{nullptr};
int quietErrors(Display* display, XErrorEvent* event)
{
    if (display == quietDisplay.load())
        return 0;
    return previousHandler ? previousHandler(display, event) : 0;
}

// Reads at most 1024 32-bit units, so 4096 bytes. Empty when the property is unset, of another
// type or not made of bytes, which lets callers fall through to the next source.
std::string textProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(
            display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after, &data)
            == Success
        && data && format == 8)
        value.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return value;
}

// The first item of a 32-bit property; none when it is unset, empty or of another type, so a
// stored 0 can be told from no value.
std::optional<unsigned long> cardinal(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    if (XGetWindowProperty(
            display, window, property, 0, 1, False, type, &actualType, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

} // namespace

X11ActiveWindow::X11ActiveWindow(const std::string& displayName)
    : connection_(std::make_unique<Connection>())
{
    Display* display = openX11Display(displayName);
    if (!display)
        return;
    connection_->display = display;
    connection_->activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    connection_->pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    connection_->gtkIdAtom = XInternAtom(display, "_GTK_APPLICATION_ID", False);
    connection_->kdeFileAtom = XInternAtom(display, "_KDE_NET_WM_DESKTOP_FILE", False);
    connection_->utf8Atom = XInternAtom(display, "UTF8_STRING", False);
    // Once per process: a second watcher taking our own handler for the previous one would send
    // every other connection's error round in a loop.
    static std::once_flag installed;
    std::call_once(installed, [] { previousHandler = XSetErrorHandler(quietErrors); });
    // Set before the first questions about other clients' windows, whose errors must already find
    // this display marked as quiet.
    quietDisplay = display;
    // Selected before the first read: a change that falls between the two is then reported as an
    // event instead of being lost.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    readActive();
    // The window found at the start counts as already told, so subscribers hear only of later
    // changes. No other thread runs yet, so the plain field can be written here.
    told_->told = told_->latest;
    XFlush(display);
    // Must exist before the thread starts, as run() puts it in its poll set at once.
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
}

X11ActiveWindow::~X11ActiveWindow()
{
    if (thread_.joinable()) {
        // Writing makes stopFd_ readable, which wakes run() from a poll that has no time limit.
        // The descriptor is closed only after the join, because the thread polls it until it
        // returns.
        uint64_t one = 1;
        [[maybe_unused]] auto written = write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0)
        close(stopFd_);
    if (connection_->display)
        quietDisplay.compare_exchange_strong(connection_->display, nullptr);
}

// Thread of the connection: reads until told to stop.
void X11ActiveWindow::run()
{
    Display* display = connection_->display;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    while (true) {
        // Drains Xlib's own queue before polling. The round trips made while handling an event can
        // pull further events off the socket, and poll() would not report those.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == connection_->activeAtom) {
                // The window manager writes the property again for the window that has it (when
                // a program moves the focus and gives it back, or inside the window): that is no
                // activation, and would cost the switcher the word being typed.
                // A notice that comes after the focus went elsewhere and back (a program lending
                // it to another window for a few keys) tells of nothing new.
                if (readActive())
                    base::mainLoop().post([signal = activated_, told = told_] {
                        // Compares when the call runs, not when it was posted. Told 10, then focus
                        // to 20 and back to 10: both calls find 10 and stay silent. From 10 to 20
                        // to 30 before the main loop runs, the first call emits for 30 and the
                        // second does nothing. `told` is touched only on the main thread once the
                        // watcher runs.
                        const unsigned long latest = told->latest;
                        if (std::exchange(told->told, latest) != latest)
                            signal->emit();
                    });
            } else if (event.type == FocusOut || event.type == FocusIn) {
                // Windows that were active before still report; only the active one counts.
                {
                    // Held just for the comparison; `continue` moves on to the next queued event.
                    std::lock_guard lock(mutex_);
                    if (!active_ || active_->window != event.xfocus.window)
                        continue;
                }
                // A grab's end comes as a FocusOut and a FocusIn, both NotifyUngrab; the server
                // does not always send the FocusIn when keys race the end.
                if (event.type == FocusOut && event.xfocus.mode == NotifyGrab)
                    setGrabbed(!ownMenuShown());
                else if (event.xfocus.mode == NotifyUngrab)
                    setGrabbed(false);
            }
        }
        XFlush(display);
        // An interrupted wait goes round again; any other failure ends the thread, and the last
        // state read stays in place.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Looked at before the connection, so a stop request wins over events that arrived with
        // it.
        if (fds[1].revents & POLLIN)
            return;
        if (fds[0].revents & (POLLERR | POLLHUP))
            return;
    }
}

void X11ActiveWindow::setGrabbed(bool grabbed)
{
    // exchange() gives the previous value, so only a real change is posted. The FocusOut and
    // FocusIn that both mark a grab's end lead to one signal, not two.
    if (grabbed_.exchange(grabbed) != grabbed)
        base::mainLoop().post([signal = grabChanged_] { signal->emit(); });
}

// Looks for a viewable window among the root's children that bypasses the window manager, as menus
// do, and carries this process's pid. If the tree cannot be read the answer is false, and the grab
// counts as another client's.
bool X11ActiveWindow::ownMenuShown()
{
    Display* display = connection_->display;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool shown = false;
    // XQueryTree lists children bottom to top, so counting down meets menus early and saves round
    // trips. With 3 children it visits 2, 1, 0; with none the body never runs.
    for (unsigned int i = count; i-- > 0 && !shown;) {
        XWindowAttributes attributes;
        // A window without a pid gives an empty optional, which never equals a number, so it
        // cannot be taken for ours.
        shown = XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect
            && attributes.map_state == IsViewable
            && cardinal(display, children[i], connection_->pidAtom, XA_CARDINAL) == (unsigned long)getpid();
    }
    if (children)
        XFree(children);
    return shown;
}

// All questions to the server come first and the lock last, so a main-thread caller never waits
// for a round trip. Runs in the constructor, then only on the watcher's thread.
bool X11ActiveWindow::readActive()
{
    Display* display = connection_->display;
    auto window = cardinal(display, DefaultRootWindow(display), connection_->activeAtom, XA_WINDOW);
    std::optional<Active> active;
    if (window && *window != None) {
        active = Active{};
        active->window = *window;
        if (auto pid = cardinal(display, *window, connection_->pidAtom, XA_CARDINAL); pid && *pid > 0)
            active->pid = int32_t(*pid);
        active->applicationId = textProperty(display, *window, connection_->gtkIdAtom, connection_->utf8Atom);
        if (active->applicationId.empty()) {
            active->applicationId
                = textProperty(display, *window, connection_->kdeFileAtom, connection_->utf8Atom);
            // 8 is the length of ".desktop"; desktopEntry() puts the suffix back for its lookup.
            if (active->applicationId.ends_with(".desktop"))
                active->applicationId.resize(active->applicationId.size() - 8);
        }
        XClassHint hint{};
        if (XGetClassHint(display, *window, &hint)) {
            if (hint.res_class)
                active->windowClass = hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        // A grab that began before the window became active is not seen; one that starts later is.
        XSelectInput(display, *window, FocusChangeMask);
    }
    // Each read starts from "not grabbed", as a grab seen on the previous window says nothing
    // about this one. Written directly, so subscribers to grab changes are not called for it.
    grabbed_ = false;
    std::lock_guard lock(mutex_);
    const unsigned long latest = active ? active->window : None;
    // Only the window id decides. If the same window now has another class, active_ takes it over
    // below but the result is false. The comparison must come before the move, which replaces the
    // old window.
    const bool changed = latest != (active_ ? active_->window : None);
    told_->latest = latest;
    active_ = std::move(active);
    return changed;
}

// Works on a copy of the state and takes the lock only in short stretches, so that the search
// through desktop files does not hold up the watcher's thread.
std::optional<FrontApplication> X11ActiveWindow::frontApplication()
{
    std::optional<Active> active;
    {
        std::lock_guard lock(mutex_);
        active = active_;
    }
    if (!active)
        return std::nullopt;
    // Finding the desktop entry reads the desktop files: once while the same application is active.
    auto key = std::pair(active->applicationId, active->windowClass);
    std::optional<FrontApplication> known;
    {
        std::lock_guard lock(mutex_);
        // One result is remembered, including one for which no desktop entry was found. Going from
        // application A to B and back to A, with a call at each, searches three times.
        if (identified_ && identified_->first == key)
            known = identified_->second;
    }
    if (!known) {
        known = identify(active->applicationId, active->windowClass);
        std::lock_guard lock(mutex_);
        identified_.emplace(std::move(key), *known);
    }
    // The pid is not part of the key: two windows of one application with pids 100 and 200 share
    // the remembered result, and each call puts in the pid of its own window.
    known->pid = active->pid;
    return known;
}

std::string X11ActiveWindow::frontWindowClass()
{
    std::lock_guard lock(mutex_);
    return active_ ? active_->windowClass : std::string();
}

FrontApplication X11ActiveWindow::identify(const std::string& applicationId, const std::string& windowClass)
{
    FrontApplication front;
    // The order matters: a desktop entry gives the id that other windows of the application also
    // resolve to. Failing that, id "org.example.App" with class "App" gives that id and the name
    // "App"; with no class the name is empty.
    if (auto entry = desktopEntry(applicationId, windowClass)) {
        front.id = entry->first;
        front.name = entry->second;
    } else if (!applicationId.empty()) {
        front.id = applicationId;
        front.name = windowClass;
    } else if (!windowClass.empty()) {
        front.id = windowClass;
        front.name = windowClass;
    }
    return front;
}

bool X11ActiveWindow::keyboardGrabbed() { return grabbed_; }

base::Subscription X11ActiveWindow::onActivation(std::function<void()> fn)
{
    return activated_->subscribe(std::move(fn));
}

base::Subscription X11ActiveWindow::onKeyboardGrab(std::function<void()> fn)
{
    return grabChanged_->subscribe(std::move(fn));
}

// Tries the cheap and exact way first: the file named by the id. Then it searches the installed
// applications for a matching StartupWMClass, and last takes the class itself as a file name. With
// an unknown id and no class there is nothing to search for, so the result is none.
std::optional<std::pair<std::string, std::string>> X11ActiveWindow::desktopEntry(
    const std::string& id, const std::string& windowClass)
{
    // Copies the strings, as those from GIO belong to `info` and go away when it is released.
    auto entryOf = [](GDesktopAppInfo* info) -> std::pair<std::string, std::string> {
        std::string entryId = g_app_info_get_id(G_APP_INFO(info)) ? g_app_info_get_id(G_APP_INFO(info)) : "";
        if (entryId.ends_with(".desktop"))
            entryId.resize(entryId.size() - 8);
        const char* name = g_app_info_get_name(G_APP_INFO(info));
        return {entryId, name ? name : ""};
    };
    if (!id.empty()) {
        // Null when there is no usable entry of that name. Otherwise the reference is ours and
        // must be released, after entryOf() has made its copies.
        if (GDesktopAppInfo* info = g_desktop_app_info_new((id + ".desktop").c_str())) {
            auto entry = entryOf(info);
            g_object_unref(info);
            return entry;
        }
    }
    if (windowClass.empty())
        return std::nullopt;
    std::optional<std::pair<std::string, std::string>> found;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item && !found; item = item->next) {
        if (!G_IS_DESKTOP_APP_INFO(item->data))
            continue;
        auto* info = G_DESKTOP_APP_INFO(item->data);
        const char* wmClass = g_desktop_app_info_get_startup_wm_class(info);
        // Case is ignored, so StartupWMClass "Code" matches the class "code". The first match ends
        // the loop.
        if (wmClass && g_ascii_strcasecmp(wmClass, windowClass.c_str()) == 0)
            found = entryOf(info);
    }
    // Frees the list along with the reference held by each item; `found` has its own strings by
    // now.
    g_list_free_full(all, g_object_unref);
    // Covers entries that set no StartupWMClass: class "firefox" finds firefox.desktop. Here the
    // class is used as spelled, without the case folding of the search above.
    if (!found)
        if (GDesktopAppInfo* info = g_desktop_app_info_new((windowClass + ".desktop").c_str())) {
            found = entryOf(info);
            g_object_unref(info);
        }
    return found;
}

} // namespace platform
