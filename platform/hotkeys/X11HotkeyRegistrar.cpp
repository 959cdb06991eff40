/*
 * Grabs key combinations on the X root window and reports presses to the main thread. open()
 * prepares the connection, then starts a thread that makes the X calls until it ends.
 * registerCombo and unregisterAll queue a task for that thread, wake it through wakeFd and block
 * until the answer comes back. Presses travel the other way: run() reads the event, handle() looks
 * up its id and fire posts it to the main loop. The destructor stops the thread through stopFd and
 * joins it before closing anything.
 */
#include "platform/hotkeys/X11HotkeyRegistrar.h"

#include "base/MainLoop.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

// open() fills the display, the descriptors, the masks and fire before the thread starts, and they
// stay unchanged while it runs, so they need no lock. The mutex guards only commands and ended.
struct X11HotkeyRegistrar::Impl {
    Display* display = nullptr;
    int stopFd = -1;
    int wakeFd = -1;
    // Zero means that no key on this keyboard carries the modifier; grab() refuses combinations
    // that need such an Alt or Super.
    unsigned int altMask = 0;
    unsigned int superMask = 0;
    unsigned int numLockMask = 0;
    bool detectableRepeat = false; // the server sends repeats as presses alone
    // (X key code, modifier mask without locks) → id; touched on the thread only.
    std::map<std::pair<unsigned int, unsigned int>, uint32_t> grabs;
    std::set<unsigned int> held; // key codes of grabbed combinations that are down
    std::function<void(uint32_t)> fire; // posts to the main thread

    std::mutex mutex;
    std::deque<std::packaged_task<bool()>> commands;
    bool ended = false; // the thread is gone with its connection: nothing will run
    std::thread thread;

    // Finds which of Mod1 to Mod5 carry Alt, Super and Num Lock, since X does not fix this. The
    // map has eight rows of max_keypermod key codes, and the row number is also the bit number:
    // Super_L in the Mod4 row has mod = 6 and gives mask 1 << 6 = 64.
    void readModifierMasks()
    {
        XModifierKeymap* map = XGetModifierMapping(display);
        if (!map)
            return;
        for (int mod = 3; mod < 8; ++mod) // Mod1 … Mod5
            for (int i = 0; i < map->max_keypermod; ++i) {
                KeyCode code = map->modifiermap[mod * map->max_keypermod + i];
                // Rows are padded with zero where a modifier has fewer keys than max_keypermod.
                if (!code)
                    continue;
                KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
                unsigned int mask = 1u << mod;
                if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
                    altMask |= mask;
                else if (sym == XK_Super_L || sym == XK_Super_R || sym == XK_Hyper_L)
                    superMask |= mask;
                else if (sym == XK_Num_Lock)
                    numLockMask |= mask;
            }
        XFreeModifiermap(map);
    }

    // Command maps to Ctrl and control maps to Super, so these two do not keep their names on X.
    unsigned int xMask(uint32_t modifiers) const
    {
        unsigned int mask = 0;
        if (modifiers & KeyModifiers::command)
            mask |= ControlMask;
        if (modifiers & KeyModifiers::option)
            mask |= altMask;
        if (modifiers & KeyModifiers::control)
            mask |= superMask;
        if (modifiers & KeyModifiers::shift)
            mask |= ShiftMask;
        return mask;
    }

    // X matches a grab's modifiers exactly, so a lock that is on would hide the press from a plain
    // grab. With Num Lock on Mod2 (16), a Ctrl combination (4) is grabbed as 4, 6, 20 and 22.
    std::vector<unsigned int> lockVariants() const
    {
        return {0, LockMask, numLockMask, LockMask | numLockMask};
    }

    // All or nothing: either every lock variant is grabbed and the combination is recorded, or
    // none stays. Runs on the thread, through call().
    bool grab(uint32_t id, int64_t keyCode, uint32_t modifiers)
    {
        auto keycode = KeyCodes::xKeycode(keyCode);
        // A modifier without a key on this keyboard (no Super key mapped) cannot be held.
        bool unmappable = ((modifiers & KeyModifiers::option) && !altMask)
            || ((modifiers & KeyModifiers::control) && !superMask);
        if (!keycode || unmappable || X11Errors::isBroken(display))
            return false;
        unsigned int mask = xMask(modifiers);
        Window root = DefaultRootWindow(display);
        X11ErrorTrap trap(display);
        std::set<unsigned int> variants;
        for (unsigned int lock : lockVariants())
            variants.insert(lock); // Num Lock on no modifier gives duplicates
        bool refused = false;
        for (unsigned int lock : variants) {
            XGrabKey(display, int(*keycode), mask | lock, root, False, GrabModeAsync, GrabModeAsync);
            // XGrabKey returns no result, so a refusal shows up only as an X error; syncing after
            // the request collects it before the next one.
            refused |= !trap.sync().empty();
        }
        // Variants granted before or after the refused one are given back too, or the combination
        // would work under some lock states only.
        if (refused) {
            for (unsigned int lock : variants)
                XUngrabKey(display, int(*keycode), mask | lock, root);
            trap.sync();
            return false;
        }
        // The key leaves the lock bits out, as handle() does when it searches. Registering the
        // same combination again replaces its id.
        grabs[{*keycode, mask}] = id;
        return true;
    }

    // On a broken connection the requests are skipped, but the records are still cleared. A key
    // code left in held would make its next press look like a repeat.
    bool ungrabAll()
    {
        Window root = DefaultRootWindow(display);
        if (!X11Errors::isBroken(display)) {
            X11ErrorTrap trap(display);
            for (const auto& [key, id] : grabs)
                for (unsigned int lock : lockVariants())
                    XUngrabKey(display, int(key.first), key.second | lock, root);
            trap.sync();
        }
        grabs.clear();
        held.clear();
        return true;
    }

    void handle(XEvent& event)
    {
        if (event.type != KeyPress && event.type != KeyRelease)
            return;
        unsigned int keycode = event.xkey.keycode;
        // The release is matched by key code alone, because the modifiers may have been let go
        // before the key.
        if (event.type == KeyRelease) {
            held.erase(keycode);
            return;
        }
        // Drops Caps Lock, Num Lock and pointer button bits: with Num Lock on Mod2, Ctrl arrives
        // as 20 and is looked up as 4.
        unsigned int clean = event.xkey.state & (ControlMask | ShiftMask | altMask | superMask);
        auto it = grabs.find({keycode, clean});
        if (it == grabs.end())
            return;
        // A held combination repeats; it fires once per press.
        if (!held.insert(keycode).second)
            return;
        fire(it->second);
    }

    // Without detectable auto-repeat a repeat is a release and a press with one time stamp. With
    // it, such a pair is two real presses within one millisecond.
    bool isRepeatRelease(const XEvent& release)
    {
        // XPeekEvent blocks on an empty queue, so it may be called only after this count is
        // non-zero.
        if (detectableRepeat || release.type != KeyRelease || XEventsQueued(display, QueuedAfterReading) == 0)
            return false;
        XEvent next;
        XPeekEvent(display, &next);
        return next.type == KeyPress && next.xkey.keycode == release.xkey.keycode
            && next.xkey.time == release.xkey.time;
    }

    // Thread body: runs waiting commands, drains X events, then sleeps in poll. Events come after
    // the commands because a command's round trip can pull events into Xlib's queue, where poll on
    // the socket would not see them.
    void run()
    {
        pollfd fds[3] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        while (!X11Errors::isBroken(display)) {
            for (;;) {
                std::packaged_task<bool()> command;
                {
                    std::lock_guard lock(mutex);
                    if (commands.empty())
                        break;
                    command = std::move(commands.front());
                    commands.pop_front();
                }
                // Runs outside the lock, so queueing another command does not wait for the X round
                // trips of this one.
                command();
            }
            while (!X11Errors::isBroken(display) && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (isRepeatRelease(event)) {
                    XNextEvent(display, &event); // the repeated press goes too
                    continue;
                }
                handle(event);
            }
            // Waits without a timeout; a signal only sends the loop round again, while another
            // error ends the thread.
            if (::poll(fds, 3, -1) < 0 && errno != EINTR)
                break;
            if (fds[2].revents & POLLIN)
                break;
            // Reading resets the eventfd counter; otherwise poll would return at once each time.
            // Several writes may merge into one wake-up, which is enough because the loop empties
            // the whole queue.
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] auto got = ::read(wakeFd, &count, sizeof count);
            }
        }
        // Commands that came too late get their answer: nothing holds.
        std::lock_guard lock(mutex);
        // Set under the lock that guards the queue, so a task is either refused by call() or
        // destroyed here. Destroying an unrun task breaks its promise, which call() turns into
        // false.
        ended = true;
        commands.clear();
    }

    // Runs fn on the thread and blocks until it has a result; false when the thread has ended.
    // Calling it from the thread itself would wait forever.
    bool call(std::function<bool()> fn)
    {
        std::packaged_task<bool()> task(std::move(fn));
        auto result = task.get_future();
        {
            std::lock_guard lock(mutex);
            if (ended)
                return false;
            // Queued before the wake-up is written, so the woken thread finds it.
            commands.push_back(std::move(task));
        }
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
        try {
            return result.get();
        } catch (const std::future_error&) {
            return false; // the thread ended with the connection
        }
    }
};

// Everything the thread reads is set up here first, and the thread starts last. XInitThreads comes
// before the connection is opened because Xlib is then used from two threads.
std::unique_ptr<X11HotkeyRegistrar> X11HotkeyRegistrar::open(const std::string& displayName)
{
    XInitThreads();
    auto impl = std::make_unique<Impl>();
    impl->display = openX11Display(displayName);
    if (!impl->display)
        return nullptr;
    X11Errors::adopt(impl->display);
    Bool supported = False;
    // When this fails or is unsupported, isRepeatRelease() falls back to comparing time stamps.
    impl->detectableRepeat = XkbSetDetectableAutoRepeat(impl->display, True, &supported) && supported;
    impl->readModifierMasks();
    impl->stopFd = ::eventfd(0, EFD_CLOEXEC);
    impl->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto registrar = std::unique_ptr<X11HotkeyRegistrar>(new X11HotkeyRegistrar(std::move(impl)));
    Impl* raw = registrar->impl_.get();
    // A posted press can reach the main loop after the registrar is destroyed; the expired weak
    // pointer then drops it. onPressed is read at delivery, so it may be set after open().
    std::weak_ptr<bool> alive = registrar->alive_;
    X11HotkeyRegistrar* self = registrar.get();
    raw->fire = [alive, self](uint32_t id) {
        base::mainLoop().post([alive, self, id] {
            if (alive.lock() && self->onPressed)
                self->onPressed(id);
        });
    };
    raw->thread = std::thread([raw] { raw->run(); });
    return registrar;
}

X11HotkeyRegistrar::X11HotkeyRegistrar(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

// The order matters: the thread polls both descriptors and uses the display, so they are closed
// only after join() returns.
X11HotkeyRegistrar::~X11HotkeyRegistrar()
{
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(impl_->stopFd, &one, sizeof one);
    impl_->thread.join();
    ::close(impl_->stopFd);
    ::close(impl_->wakeFd);
    X11Errors::release(impl_->display);
    XCloseDisplay(impl_->display);
}

bool X11HotkeyRegistrar::registerCombo(uint32_t id, int64_t keyCode, uint32_t modifiers)
{
    Impl* impl = impl_.get();
    return impl->call([impl, id, keyCode, modifiers] { return impl->grab(id, keyCode, modifiers); });
}

// Returns once the thread has released the grabs; does nothing when the thread has already ended.
void X11HotkeyRegistrar::unregisterAll()
{
    Impl* impl = impl_.get();
    impl->call([impl] { return impl->ungrabAll(); });
}

} // namespace platform
