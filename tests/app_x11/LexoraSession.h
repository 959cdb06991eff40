#pragma once

#include "app/runtime/Keychain.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

struct _XDisplay;
typedef struct _XDisplay Display;

namespace lexora {
class Storage;
}

namespace test {

class TempDir;

// Starts openbox on the display before Qt does, with the program that keeps it awake
// (WindowManagerWaker.cpp); openbox's process id, and whether it announced itself as the window
// manager in time.
std::pair<pid_t, bool> startWindowManager(const std::string& displayName);

// The desktop the real program meets on the private X server and session bus: keyboard layouts
// us and ru, an XEmbed tray host, the Secret Service of a private home with its login keyring
// unlocked, and accessibility switched on. Each piece is ended with this object.
class LexoraDesktop {
public:
    LexoraDesktop();
    ~LexoraDesktop();
    LexoraDesktop(const LexoraDesktop&) = delete;
    LexoraDesktop& operator=(const LexoraDesktop&) = delete;

    // False, with the reason, when a piece could not start.
    bool isReady() const { return missing_.empty(); }
    const std::string& missing() const { return missing_; }

    Display* display() const { return display_; }
    // The private home; the program's XDG folders lie below it.
    std::filesystem::path home() const;
    std::filesystem::path dataHome() const { return home() / "data"; }
    // HOME and the XDG folders below it, as "NAME=value", for a program started on this desktop.
    std::vector<std::string> homeEnvironment() const;
    pid_t trayHost() const { return trayHost_; }
    // Stores the cloud service's key under `service` (where the program reads it, unless told).
    bool storeKey(const std::string& key, const std::string& service = lexora::Keychain::kService);
    // The key stored under `service`, or nullopt.
    static std::optional<std::string> storedKey(const std::string& service);
    // Writes the program's database as a user who finished the onboarding left it, then lets
    // `fill` add to it.
    void prepareDatabase(const std::function<void(lexora::Storage&)>& fill = {});

private:
    bool startTrayHost();
    bool startKeyring();

    std::unique_ptr<TempDir> home_;
    Display* display_ = nullptr;
    pid_t trayHost_ = -1;
    pid_t keyring_ = -1;
    std::string missing_;
};

// Variables set for the program on top of the test's own environment; an empty value unsets one.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The real program, started as a user starts it (not as a test run) through the test entry
// that points its language-model client at `serviceRoot`; on the desktop's display unless
// `environment` sets DISPLAY.
class LexoraProcess {
public:
    LexoraProcess(const LexoraDesktop& desktop, const std::string& serviceRoot,
        const std::vector<std::string>& arguments = {}, const Environment& environment = {});
    ~LexoraProcess();
    LexoraProcess(const LexoraProcess&) = delete;
    LexoraProcess& operator=(const LexoraProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status once it ended within `seconds`; nullopt while it still runs.
    std::optional<int> waitForExit(double seconds);
    // What it printed so far, for a failure's message.
    std::string output() const;
    // Whether it has a file whose path contains `name` mapped (a library it opened).
    bool maps(const std::string& name) const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path outputFile_;
};

// The program's log in the desktop's home.
std::string programLog(const LexoraDesktop& desktop);
// Whether the program has set up its hotkeys, keyboard tap and panel: its tray icon shows before.
bool hasStarted(const LexoraDesktop& desktop);

// The program's tray icon once the tray host has embedded it and shows it, else 0.
unsigned long embeddedTrayIcon(Display* display, pid_t trayHost, pid_t program);
// The active window the window manager shows (its _NET_ACTIVE_WINDOW), else 0.
unsigned long activeWindow(Display* display);
// Whether the keyboard focus is on `target` or inside it (GTK focuses a child window of its own).
bool focusIsIn(Display* display, unsigned long target);
// The window of `program` that is active now, else 0.
unsigned long activeWindowOf(Display* display, pid_t program);
// A right-button click on the middle of `window`, through XTest.
void rightClick(Display* display, unsigned long window);
// A mapped menu (an override-redirect window) of `program`, else 0.
unsigned long openMenuOf(Display* display, pid_t program);
// For a failure's message after a menu's row did nothing: whether the menu of `program` is still
// open, whether some client holds the keyboard, and whose window has the focus.
std::string menuAndKeyboardState(Display* display, pid_t program);

// Sees another client take the keyboard: the window that has the focus (the root while none has)
// is told its focus left for a grab. Made before whatever grabs, so that no grab is missed: a
// menu shows before it holds the keyboard, and keys pressed in between go elsewhere.
class KeyboardGrabWatch {
public:
    explicit KeyboardGrabWatch(Display* desktop);
    ~KeyboardGrabWatch();
    KeyboardGrabWatch(const KeyboardGrabWatch&) = delete;
    KeyboardGrabWatch& operator=(const KeyboardGrabWatch&) = delete;

    // Whether a grab began within `seconds`.
    bool waitForGrab(double seconds);

private:
    void watchFocus();

    Display* display_ = nullptr;
};

// Sees each window the window manager frames from now on: a client window moved from the root
// into a frame of its own, as every ordinary window is when it is first shown. Made before the
// program starts, so that a window shown and gone at once is seen too.
class FrameWatch {
public:
    explicit FrameWatch(Display* desktop);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // The windows framed so far, in order.
    std::vector<unsigned long> framed();

private:
    Display* display_ = nullptr;
    std::set<unsigned long> rootWindows_;
    std::vector<unsigned long> framed_;
};

} // namespace test
