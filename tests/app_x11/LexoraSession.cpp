/*
 * Builds a private desktop under a temporary home, starts the program inside it and observes it
 * from outside. A LexoraDesktop brings up the tray host, the keyring and accessibility in order,
 * and stops at the first step that fails, leaving the reason in `missing_`. Keys and settings are
 * then stored through it, and a LexoraProcess forks the program with the same home environment,
 * which is how both sides meet in the same files. The free functions read the program's state from
 * its log, from window properties and from the window tree, matching windows to processes by
 * _NET_WM_PID. The two watch classes keep X connections of their own and must exist before the
 * event they are to catch.
 */
#include "tests/app_x11/LexoraSession.h"

#include "app/AppDelegate.h"
#include "app/runtime/Keychain.h"
#include "app/stores/SettingsStore.h"
#include "app/stores/Storage.h"
#include "platform/permissions/PrivacyAccess.h"
#include "platform/secrets/LibsecretSecretStore.h"
#include "platform/x11/X11Errors.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/TempDir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test {
namespace {

// In a forked child: runs `command` with its output in the file `output`, or discarded.
[[noreturn]] void execute(const std::vector<std::string>& command, const std::string& output = {})
{
    // Both streams are duplicates of one descriptor and share its file offset, so what goes to
    // stdout and stderr lands in one sequence instead of overwriting each other.
    int file = output.empty() ? ::open("/dev/null", O_WRONLY)
                              : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    ::dup2(file, STDERR_FILENO);
    // The pointers refer into `command`, which stays alive long enough: a successful exec replaces
    // the process, and a failed one goes straight to _exit. That skips the exit handlers and stdio
    // buffers inherited from the parent.
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// In a forked child: the private home and its XDG folders, `assignments` being the desktop's
// home environment (made before the fork, which must not allocate).
void enterHome(const std::vector<std::string>& assignments)
{
    // putenv keeps the pointer it is given instead of copying the text, so the strings must stay
    // alive until the exec.
    for (const std::string& assignment : assignments)
        ::putenv(const_cast<char*>(assignment.c_str()));
}

// Runs a program to its end with its output discarded; its exit code, or -1.
int runToEnd(const std::vector<std::string>& command)
{
    pid_t pid = ::fork();
    if (pid == 0)
        execute(command);
    int status = 0;
    // A failed fork and a child ended by a signal both count as -1. A command that could not be
    // executed ends with 127 from `execute`, so callers that compare with 0 see each of these as a
    // failure.
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Ends a child and reaps it, waiting as long as it takes. The guard matters because kill treats 0
// and -1 as groups of processes, not as one; setting the pid to -1 makes a second call do nothing.
void stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// The process id a window declares in _NET_WM_PID, or -1 when it declares none, which matches no
// real process. Xlib hands over format 32 data as an array of long, also where long has 64 bits,
// hence the cast.
long windowPid(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
            XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

std::vector<Window> children(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    // A window without children gives a null list, and the result stays empty. The list is copied
    // because Xlib's own has to be freed here.
    if (XQueryTree(display, window, &root, &parent, &list, &count) && list)
        result.assign(list, list + count);
    if (list)
        XFree(list);
    return result;
}

// IsViewable requires all ancestors to be mapped too, so a mapped window inside a hidden one does
// not count. `out` holds meaningful attributes only when the result is true.
bool viewable(Display* display, Window window, XWindowAttributes* out = nullptr)
{
    XWindowAttributes attributes;
    bool shown = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    if (out)
        *out = attributes;
    return shown;
}

// Searches the tree depth first for a visible window of `program` that lies below a window of
// `host`. For example, from the root with `insideHost` false, the tray's window has the host's pid
// and turns it true, a socket below it without a pid keeps it true, and the icon inside with the
// program's pid is returned.
Window findEmbedded(Display* display, Window window, bool insideHost, pid_t host, pid_t program)
{
    long pid = windowPid(display, window);
    // Passed down by value, so it holds for this window's subtree only and does not leak to its
    // siblings.
    insideHost = insideHost || pid == host;
    if (insideHost && pid == program && viewable(display, window))
        return window;
    for (Window child : children(display, window)) {
        if (Window found = findEmbedded(display, child, insideHost, host, program))
            return found;
    }
    return 0;
}

// Whether an EWMH manager has announced itself on the display.
bool managerAnnounced(Display* display)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, but with no items, so the count is what decides.
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                     &type, &format, &count, &after, &data)
            == Success
        && count == 1;
    if (data)
        XFree(data);
    return found;
}

// Starts the program that keeps the window manager from sitting on an event it has read; it ends
// with the display or with the calling thread.
bool startWaker(const std::string& displayName)
{
    // The path is relative: the tests must run from the folder that holds this helper.
    const char* argv[] = {"./window_manager_waker", displayName.c_str(), nullptr};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], const_cast<char**>(argv));
        ::_exit(127);
    }
    return pid > 0;
}

} // namespace

// Returns the window manager's pid and whether it is ready. The pid is returned on failure too,
// since the child may be running and the caller needs it to end it.
std::pair<pid_t, bool> startWindowManager(const std::string& displayName)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", displayName.c_str(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (pid <= 0 || !display)
        return {pid, false};
    bool up = false;
    // At most 500 tries 10 ms apart, so about 5 seconds plus the time of the queries.
    for (int attempt = 0; attempt < 500 && !up; ++attempt) {
        up = managerAnnounced(display);
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    if (up && !startWaker(displayName))
        up = false;
    return {pid, up};
}

LexoraDesktop::LexoraDesktop()
    : home_(std::make_unique<TempDir>())
{
    auto& environment = x11TestEnvironment();
    if (environment.displayName().empty() || environment.busAddress().empty()) {
        missing_ = "Xvfb or the session bus is not available";
        return;
    }
    display_ = XOpenDisplay(environment.displayName().c_str());
    if (!display_) {
        missing_ = "the private display does not answer";
        return;
    }
    // These are the folders that `homeEnvironment` points the XDG variables at.
    for (const char* folder : {"run", "data", "config", "state"})
        std::filesystem::create_directories(home() / folder);
    // The XDG base directory specification wants the runtime folder open to its owner alone.
    std::filesystem::permissions(home() / "run", std::filesystem::perms::owner_all);
    // The switcher and the panel's search meet a second layout, as on a Russian user's desktop.
    if (runToEnd({"setxkbmap", "-display", environment.displayName(), "-layout", "us,ru"}) != 0) {
        missing_ = "setxkbmap could not set the layouts";
        return;
    }
    if (!startTrayHost()) {
        missing_ = "trayer did not take the tray selection";
        return;
    }
    if (!startKeyring()) {
        missing_ = "gnome-keyring-daemon did not start on the private bus";
        return;
    }
    // Applications (the program and the text field it works on) expose their widgets only once
    // the session says accessibility is on.
    platform::privacyAccess().request(platform::Privacy::accessibility, [](bool) {});
    // The request takes effect only after a while, so the desktop counts as complete once the
    // state reads granted.
    if (!spinUntil(
            [] {
                return platform::privacyAccess().state(platform::Privacy::accessibility)
                    == platform::PrivacyState::granted;
            },
            30)) {
        missing_ = "the accessibility bus did not start";
    }
}

// `home_` is destroyed after this body, so both daemons have ended before the home they use goes.
LexoraDesktop::~LexoraDesktop()
{
    stop(trayHost_);
    stop(keyring_);
    if (display_)
        XCloseDisplay(display_);
}

std::filesystem::path LexoraDesktop::home() const { return home_->path(); }

// The strings have the NAME=value form that putenv takes. Callers that fork build them beforehand.
std::vector<std::string> LexoraDesktop::homeEnvironment() const
{
    std::string root = home().string();
    return {"HOME=" + root, "XDG_RUNTIME_DIR=" + root + "/run", "XDG_DATA_HOME=" + root + "/data",
        "XDG_CONFIG_HOME=" + root + "/config", "XDG_STATE_HOME=" + root + "/state"};
}

bool LexoraDesktop::startTrayHost()
{
    trayHost_ = ::fork();
    if (trayHost_ == 0) {
        execute({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
            "--transparent", "false", "--SetDockType", "true"});
    }
    // Each screen has a tray selection of its own, for example _NET_SYSTEM_TRAY_S0 for screen 0.
    // Its having an owner shows that the tray is ready to take icons, which a running process
    // alone would not.
    std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
    Atom selection = XInternAtom(display_, name.c_str(), False);
    return trayHost_ > 0 && spinUntil([&] { return XGetSelectionOwner(display_, selection) != None; }, 30);
}

bool LexoraDesktop::startKeyring()
{
    int input[2];
    if (::pipe(input) != 0)
        return false;
    // Made in the parent, since the child should not allocate for it between fork and exec.
    std::vector<std::string> homeAssignments = homeEnvironment();
    keyring_ = ::fork();
    if (keyring_ == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[1]);
        enterHome(homeAssignments);
        execute({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"});
    }
    ::close(input[0]);
    // The login keyring's password; a new keyring is created with it and left unlocked.
    const char password[] = "throwaway-password";
    // The array's closing null is left out: sizeof is 19 and 18 bytes are written. So few bytes
    // fit into the pipe's buffer, so the write does not wait for the daemon to read, and closing
    // the end afterwards marks the end of the password.
    [[maybe_unused]] auto written = ::write(input[1], password, sizeof password - 1);
    ::close(input[1]);
    if (keyring_ <= 0)
        return false;
    // Only once the daemon owns the name: otherwise the bus would start one over the real home.
    return spinUntil(
        [] {
            // While nobody owns the name, the bus answers GetNameOwner with an error and dbus-send
            // exits with a nonzero code. The question is put to the bus itself, so asking does not
            // start a secrets service.
            return runToEnd({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                       "/org/freedesktop/DBus", "org.freedesktop.DBus.GetNameOwner",
                       "string:org.freedesktop.secrets"})
                == 0;
        },
        30);
}

// True only when the key also reads back unchanged, so a test does not start the program on a key
// that was never kept.
bool LexoraDesktop::storeKey(const std::string& key, const std::string& service)
{
    platform::LibsecretSecretStore store;
    return store.store(service, "anthropic", key) && storedKey(service) == key;
}

std::optional<std::string> LexoraDesktop::storedKey(const std::string& service)
{
    platform::LibsecretSecretStore store;
    return store.lookup(service, "anthropic");
}

// Call this before starting the program: the storage is closed on return, and the settings are in
// place when the program opens it. `fill` runs after onboarding is marked finished, so it can
// override that too.
void LexoraDesktop::prepareDatabase(const std::function<void(lexora::Storage&)>& fill)
{
    lexora::Storage storage(lexora::AppDatabase::open(dataHome() / "Lexora"), std::nullopt);
    lexora::SettingsStore(storage).onboardingFinished.set(true);
    if (fill)
        fill(storage);
}

LexoraProcess::LexoraProcess(const LexoraDesktop& desktop, const std::string& serviceRoot,
    const std::vector<std::string>& arguments, const Environment& environment)
    : outputFile_(desktop.home() / "lexora.out")
{
    std::vector<std::string> home = desktop.homeEnvironment();
    std::string output = outputFile_.string();
    // Also a relative path. `arguments` follow the service address on the command line.
    std::vector<std::string> command{"./lexora_loopback", "--service", serviceRoot};
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        ::unsetenv("LEXORA_UNDER_TEST");
        enterHome(home);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Applied last, so a test's entries win over the home and the platform set above. An empty
        // value removes the variable instead of setting it to nothing.
        for (const auto& [name, value] : environment)
            value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
        execute(command, output);
    }
}

// A child already reaped is left alone, since its pid may belong to another process by then. One
// that ignores SIGTERM for 10 seconds gets SIGKILL, and the final waitpid leaves no zombie.
LexoraProcess::~LexoraProcess()
{
    if (pid_ <= 0 || status_)
        return;
    ::kill(pid_, SIGTERM);
    if (!waitForExit(10)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Returns the raw wait status, to be read with WIFEXITED and its kin, or nothing while the child
// runs. A child can be reaped only once, so the status is kept in `status_` and later calls return
// it without asking the kernel again.
std::optional<int> LexoraProcess::waitForExit(double seconds)
{
    if (status_ || pid_ <= 0)
        return status_;
    spinUntil(
        [&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            return status_.has_value();
        },
        seconds);
    return status_;
}

// Can be read while the program runs, and then gives what has been written so far.
std::string LexoraProcess::output() const
{
    std::ifstream file(outputFile_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Matches any part of a line, so a name such as "/libcurl.so" also finds a versioned file like
// "/usr/lib/libcurl.so.4".
bool LexoraProcess::maps(const std::string& name) const
{
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

// Empty until the program has created its log, so it can be polled from the moment of the start.
std::string programLog(const LexoraDesktop& desktop)
{
    std::ifstream file(desktop.home() / "state" / "Lexora" / "lexora.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool hasStarted(const LexoraDesktop& desktop)
{
    return programLog(desktop).find(lexora::AppDelegate::kStartedNote) != std::string::npos;
}

unsigned long embeddedTrayIcon(Display* display, pid_t trayHost, pid_t program)
{
    return findEmbedded(display, DefaultRootWindow(display), false, trayHost, program);
}

// Climbs from the focused window through its parents, because the focus often sits on a child of
// the window asked about. None and PointerRoot are special values, not windows, and end the walk.
bool focusIsIn(Display* display, unsigned long target)
{
    Window focused = None;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    for (Window window = focused; window != None && window != PointerRoot;) {
        if (window == target)
            return true;
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        // Stops below the root, which holds every window and would tell nothing.
        window = parent == root ? None : parent;
    }
    return false;
}

// The window manager keeps this property on the root window; 0 means that it is absent or that no
// window is active.
unsigned long activeWindow(Display* display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
            XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW, &type, &format, &count,
            &after, &data)
            == Success
        && data && count == 1)
        active = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return active;
}

unsigned long activeWindowOf(Display* display, pid_t program)
{
    const unsigned long active = activeWindow(display);
    return active && windowPid(display, active) == program ? active : 0;
}

void rightClick(Display* display, unsigned long window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The fake pointer works in root coordinates, so the window's centre is translated first: a 32
    // by 32 icon at (100, 0) is clicked at (116, 16).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
        attributes.height / 2, &x, &y, &child);
    // A button event carries no position and acts where the pointer is, so the motion has to come
    // first.
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    // Nothing here waits for a reply, so without the flush the events could stay in Xlib's buffer.
    XFlush(display);
}

unsigned long openMenuOf(Display* display, pid_t program)
{
    // The window manager leaves override-redirect windows unframed, so an open menu is found among
    // the root's direct children.
    for (Window window : children(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes;
        // A tooltip is small; the tray menu has a dozen rows.
        if (viewable(display, window, &attributes) && attributes.override_redirect && attributes.height > 100
            && windowPid(display, window) == program)
            return window;
    }
    return 0;
}

std::string menuAndKeyboardState(Display* display, pid_t program)
{
    std::ostringstream state;
    state << "the menu is " << (openMenuOf(display, program) ? "open" : "closed");
    // Only a grab by another client makes ours fail.
    const int grab = XGrabKeyboard(
        display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // The grab is only a probe and is given back at once. Even so it can send focus events of mode
    // NotifyGrab, which a KeyboardGrabWatch still waiting on this display could take for the grab
    // it expects.
    if (grab == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    const char* keyboard = grab == AlreadyGrabbed ? "held by a grab" : grab == GrabSuccess ? "free" : "frozen";
    state << ", the keyboard is " << keyboard;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The window may be gone by now.
    platform::X11ErrorTrap trap(display);
    const long owner = focus == None || focus == PointerRoot ? -1 : windowPid(display, focus);
    trap.sync();
    state << ", the focus is on window 0x" << std::hex << focus << std::dec << " of pid " << owner
          << " (the program is " << program << ")\n";
    return state.str();
}

// Uses its own connection, so its event masks and queue do not mix with those of the caller's
// display.
KeyboardGrabWatch::KeyboardGrabWatch(Display* desktop)
    : display_(XOpenDisplay(XDisplayString(desktop)))
{
    if (!display_)
        return;
    XSelectInput(display_, DefaultRootWindow(display_), FocusChangeMask);
    watchFocus();
}

KeyboardGrabWatch::~KeyboardGrabWatch()
{
    if (display_)
        XCloseDisplay(display_);
}

// Event masks are kept per client, so selecting on another program's window takes nothing away
// from that program.
void KeyboardGrabWatch::watchFocus()
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus != None && focus != PointerRoot)
        XSelectInput(display_, focus, FocusChangeMask);
    // Once this returns, the server has the selection, and a grab made afterwards is reported.
    // False keeps the events already queued.
    XSync(display_, False);
}

bool KeyboardGrabWatch::waitForGrab(double seconds)
{
    if (!display_)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        // The queue is emptied before polling: events that Xlib has already read no longer make
        // the socket readable, and poll would sleep over them.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != FocusIn && event.type != FocusOut)
                continue;
            // When a keyboard grab begins, the server sends focus events of this mode, although
            // the focus itself does not move.
            if (event.xfocus.mode == NotifyGrab)
                return true;
            // The focus moved on before the grab: the window it went to is the one to watch.
            if (event.type == FocusOut && event.xfocus.mode == NotifyNormal)
                watchFocus();
        }
        // Rounded down to whole milliseconds, so a rest of less than 1 ms ends the wait. Each
        // wake-up without a grab computes the rest anew, and the total stays within the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, int(left.count()));
    }
}

// Create it before starting the program: `framed` recognises a frame only if it saw that window
// being created on the root.
FrameWatch::FrameWatch(Display* desktop)
    : display_(XOpenDisplay(XDisplayString(desktop)))
{
    if (!display_)
        return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    // Ensures that the server reports root window changes by the time the constructor returns.
    XSync(display_, False);
}

FrameWatch::~FrameWatch()
{
    if (display_)
        XCloseDisplay(display_);
}

// Returns the windows framed since construction, in order. The list grows from call to call, and a
// window framed twice appears twice.
std::vector<unsigned long> FrameWatch::framed()
{
    if (!display_)
        return framed_;
    // The round trip brings in the events the server has sent up to now, so the loop below can
    // finish without waiting.
    XSync(display_, False);
    // A window given back to the root is not counted, because the root is not in `rootWindows_`.
    // As an example of the owner check below, with a mask of 0x1fffff a parent 0x600010 and a
    // window 0xa00007 leave 0x600000 and 0xa00000: two clients, so the parent is a frame.
    const Window root = DefaultRootWindow(display_);
    // Windows made by one client share the bits above the server's resource mask.
    const unsigned long mask = xcb_get_setup(XGetXCBConnection(display_))->resource_id_mask;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root)
            rootWindows_.insert(event.xcreatewindow.window);
        // Moved from the root into another client's window of the root: a frame. A tray host's
        // socket is no window of the root, and a program moving its own windows is no other client.
        if (event.type == ReparentNotify && event.xreparent.event == root
            && rootWindows_.contains(event.xreparent.parent)
            && (event.xreparent.parent & ~mask) != (event.xreparent.window & ~mask))
            framed_.push_back(event.xreparent.window);
    }
    return framed_;
}

} // namespace test
