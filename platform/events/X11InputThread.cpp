#include "platform/events/X11InputThread.h"

#include "base/MainLoop.h"
#include "platform/events/DeviceGrabs.h"
#include "platform/events/EventClassifier.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/ServerTime.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyTranslation.h"
#include "platform/keys/X11FocusPin.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// Keys typed after a click wait this long at most for it to take effect.
constexpr double kClickFocusWait = 0.5;
// While a fix types, clicks wait until it ends, this long at most from its start: past any hold of
// keys for a fix (its watchdog, or a paste's patience), and short enough that a stuck fix gives the
// mouse back within moments.
constexpr double kClickHoldLimit = 3.0;
constexpr uint32_t kNoKey = KeyCodes::kNoKey;

} // namespace

// Main-thread side: the listeners, reached by the posts of the input thread.
struct Listeners {
    base::Signal<InputEvent> signal;
    base::Signal<> lost;
};

struct X11InputThread::Impl {
    Display* display = nullptr;
    int xiOpcode = 0;
    int xkbEventBase = 0;
    int stopFd = -1;
    std::atomic<bool> listening{false};
    EventClassifier classifier;
    std::unique_ptr<KeyTranslation> translation;
    std::array<unsigned long, 4> keymapNames{};
    ServerTime serverTime;
    std::set<uint32_t> down; // X key codes held now
    // Keys the XTEST device holds down because we played their key-down again. A key-up that
    // then reaches the applications straight from the keyboard leaves the XTEST device holding
    // the key, and the server drops its next press there (a fix's Shift, say): it is let go too.
    std::bitset<256> replayedDown;
    // Keys whose key-down reached the applications while no interceptor watched: one that comes
    // later, and grabs the keyboard, does not know them down.
    std::bitset<256> downUnwatched;
    // Key-downs of the user's the interceptor kept and that have not been played again yet; and
    // those of them whose key-up went straight to the applications meanwhile (the hold ended
    // between the two): played again, such a key-down is let go at once, or the XTEST device would
    // hold the key and the server would drop its next press there (a fix's Space, say).
    std::bitset<256> keptDown;
    std::bitset<256> upPassedFirst;
    std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();
    std::thread thread;
    ExpectedEventQueue& expected;

    // The switcher's hold: set from any thread, read here.
    int wakeFd = -1;
    std::mutex mutex;
    std::shared_ptr<Interceptor> interceptor;
    std::vector<ReplayKey> replays;
    // Asked for by `afterPendingEvents`, and set once the thread has ended: they then run at once.
    std::vector<std::function<void()>> barriers;
    bool ended = false;
    // Our grabs of the hardware keyboards: an event the server made inside one went to us, not to
    // the applications.
    DeviceGrabs grabs;
    // What a hold grabs, keyboards first; read again whenever the devices change.
    struct GrabTarget {
        int id = 0;
        bool keyboard = false;
    };
    std::vector<GrabTarget> grabTargets;
    std::atomic<bool> holding{false};
    // The pointer is grabbed, by a hold or for a fix that outlasted its hold: clicks wait.
    std::atomic<bool> pointerHeld{false};
    // The fix under way as last seen, and since when: the clock of its hold on the clicks.
    std::optional<uint64_t> fix;
    double fixSeenAt = 0;
    // The window the key that began the last hold went to: the keys it held were typed there,
    // and are played there, also those let go after it. 0 when no window had the focus.
    std::atomic<unsigned long> holdFocus{0};
    // The window with the focus as of the events read so far, the one the keys among them went
    // to: a move of the focus after them comes as an event behind them. Read from the server
    // as the hold is taken, the focus may have moved on since the key that began the hold.
    unsigned long focus = 0;
    // Barriers whose round trip is done: they run once every event read before it is handled.
    std::vector<std::function<void()>> synced;
    // The event just read is a key our last grab kept, read after that grab ended: the hold it
    // starts belongs to the window of that one.
    bool keptByLastHold = false;
    // Keys of this hold were dropped, its window being gone.
    bool holdWindowGone = false;
    // The window whose focus events we select; the root's stay selected throughout, as the focus
    // coming from no window or the pointer's root shows only there.
    unsigned long watchedFocus = 0;
    // Keys typed after a click of the user's in this hold: they wait until the click, kept frozen
    // by the hold, has reached its window and the focus has gone where the click sent it.
    std::vector<ReplayKey> afterClick;
    // A click came while this hold froze the pointer: the keyboards stay held until it has taken
    // effect, or keys typed right after it would reach the window it is leaving.
    bool clickInHold = false;
    // This hold has let the pointer go, and its click has taken effect (or was given up on).
    bool pointerLetGo = false;
    bool clickLanded = false;
    bool clickInHoldWindow = false;
    double clickWaitUntil = 0;
    // Clicks heard from a device whose release has not yet come through the master pointer: a
    // window manager's grab holds the release until it has handed the click on to its window.
    int clicksUnreleased = 0;
    // Devices attached to no master: their clicks reach no window.
    std::set<int> floating;
    // The hardware keyboard the user typed on last; 0 before the first key.
    int userKeyboard = 0;
    // Keys of ours went out by XTest since the keyboard was last handed back to the user.
    bool handBackDue = false;
    // The keyboard was handed back; its key has not come through yet.
    bool retellOnSwitch = false;

    explicit Impl(ExpectedEventQueue& expected)
        : classifier(expected)
        , expected(expected)
    {
    }

    std::shared_ptr<Interceptor> currentInterceptor()
    {
        std::lock_guard lock(mutex);
        return interceptor;
    }

    void grab()
    {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
        unsigned char buttonBits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(buttonBits, XI_ButtonPress);
        // The hold's window is the focus as of the events read, with no round trip: the keyboards'
        // grabs go out first (see grabTargets), and a key typed until the server takes them reaches
        // the application ahead of the keys held after. A key the last grab kept starts its hold in
        // that one's window, unless that window is gone.
        if (!keptByLastHold || holdFocus == 0)
            holdFocus = focus;
        if (afterClick.empty())
            clickInHold = pointerLetGo = clickLanded = false;
        for (const GrabTarget& target : grabTargets) {
            // Kept for a fix after the keyboards went: still held.
            if (!target.keyboard && pointerHeld)
                continue;
            XIEventMask mask{target.id, target.keyboard ? int(sizeof bits) : int(sizeof buttonBits),
                target.keyboard ? bits : buttonBits};
            const unsigned long serial = NextRequest(display);
            if (XIGrabDevice(display, target.id, DefaultRootWindow(display), CurrentTime, None,
                    target.keyboard ? XIGrabModeAsync : XIGrabModeSync, XIGrabModeAsync, False, &mask)
                == GrabSuccess) {
                grabs.grabbed(target.id, serial);
                pointerHeld = pointerHeld || !target.keyboard;
            }
        }
        holding = true;
    }

    // Ends the hold's grab of the pointer, the keyboards' stay: a click frozen by it goes on to
    // its window.
    void letPointerGo()
    {
        for (const GrabTarget& target : grabTargets) {
            const auto grabbed = grabs.devices();
            if (target.keyboard || std::find(grabbed.begin(), grabbed.end(), target.id) == grabbed.end())
                continue;
            grabs.ungrabbed(target.id, NextRequest(display));
            XIUngrabDevice(display, target.id, CurrentTime);
        }
        XFlush(display);
        pointerHeld = false;
    }

    // Whether the pointer is over the top-level window the hold's keys were typed in: a click
    // there leaves the focus where it is.
    bool pointerOverHoldWindow()
    {
        Window rootReturn = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(
                display, DefaultRootWindow(display), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        return child != None && child == X11FocusPin::topLevelOf(display, holdFocus);
    }

    // Keys typed after a click go out once the click has taken effect: the frozen click is let
    // go first, then they wait until it has been handed on to its window and, unless it was made
    // in the hold's own window, the focus has left that window; at most `kClickFocusWait` (a
    // click on the desktop moves no focus).
    bool clickHasLanded(bool keepPointer)
    {
        if (!pointerLetGo) {
            if (keepPointer)
                return false;
            pointerLetGo = true;
            letPointerGo();
            clickWaitUntil = X11InputThread::now() + kClickFocusWait;
            // The server has handed the click on before the pointer is read.
            XSync(display, False);
            clickInHoldWindow = pointerOverHoldWindow();
        }
        if (!clickLanded)
            clickLanded = (clicksUnreleased == 0 && (clickInHoldWindow || focus != holdFocus))
                || X11InputThread::now() >= clickWaitUntil;
        return clickLanded;
    }

    // Lets the keyboards go, and the pointer unless `keepPointer`.
    void ungrab(bool keepPointer = false)
    {
        for (int device : grabs.devices()) {
            if (keepPointer && isPointer(device))
                continue;
            grabs.ungrabbed(device, NextRequest(display));
            XIUngrabDevice(display, device, CurrentTime);
        }
        XFlush(display);
        holding = false;
        pointerHeld = pointerHeld && keepPointer;
    }

    bool isPointer(int device) const
    {
        return std::any_of(grabTargets.begin(), grabTargets.end(),
            [device](const GrabTarget& target) { return target.id == device && !target.keyboard; });
    }

    // A click let go while a fix types moves the caret under its keys, which would then land
    // partly at each place: the pointer stays held until the fix ends, even once the keys go free.
    bool keepsPointerFor(const std::shared_ptr<Interceptor>& current)
    {
        const auto running = current && current->fix ? current->fix() : std::nullopt;
        if (running != fix) {
            fix = running;
            fixSeenAt = X11InputThread::now();
        }
        return pointerHeld && fix && X11InputThread::now() < fixSeenAt + kClickHoldLimit;
    }

    // Holds or releases the keyboard as the interceptor wishes, plays the keys asked for again.
    void serveInterceptor()
    {
        auto current = currentInterceptor();
        // Overdue keys are asked for first: keys handed over to be played by then were held
        // before them, and go out ahead of them.
        std::vector<ReplayKey> overdue;
        if (current && current->overdue)
            overdue = current->overdue(X11InputThread::now());
        std::vector<ReplayKey> keys;
        {
            std::lock_guard lock(mutex);
            keys.swap(replays);
        }
        keys.insert(keys.end(), overdue.begin(), overdue.end());
        const bool keepPointer = keepsPointerFor(current);
        // Keys typed after a click, and every key behind them, wait for the click.
        const auto firstAfterClick = afterClick.empty()
            ? std::find_if(keys.begin(), keys.end(), [](const ReplayKey& key) { return key.followsClick; })
            : keys.begin();
        afterClick.insert(afterClick.end(), firstAfterClick, keys.end());
        keys.erase(firstAfterClick, keys.end());
        // Held keys go to the window they were typed in, wherever the focus went meanwhile; once
        // that window is gone, they have nowhere to go.
        bool played = true;
        if (!keys.empty() && holdFocus != 0)
            played = X11FocusPin::sendTo(display, holdFocus, [&] { play(keys); });
        else
            play(keys);
        if (!played) {
            for (const ReplayKey& key : keys)
                if (key.down && key.xKeycode < keptDown.size())
                    keptDown[key.xKeycode] = upPassedFirst[key.xKeycode] = false;
            // Told before the hold is weighed: nothing is on its way back any more.
            if (current && current->dropped)
                current->dropped(keys, X11InputThread::now());
            holdWindowGone = true;
            keys.clear();
        }
        // Those typed after a click go where the click left the focus.
        if (!afterClick.empty() && clickHasLanded(keepPointer)) {
            play(afterClick);
            keys.insert(keys.end(), afterClick.begin(), afterClick.end());
            afterClick.clear();
        }
        const bool want = current && current->wantsHold && current->wantsHold();
        // Keys the grab keeps once that hold is over were typed after its window went, where the
        // focus is: they are not held for the gone window.
        if (!want && std::exchange(holdWindowGone, false))
            holdFocus = 0;
        if (want && !holding)
            grab();
        else if (!want && holding && (!clickInHold || clickHasLanded(keepPointer)) && grabbedAllRead())
            ungrab(keepPointer);
        if (pointerHeld && !keepPointer && (!holding || fix))
            letPointerGo();
        keptByLastHold = false;
        if (!keys.empty()) {
            XFlush(display);
            if (current && current->sent)
                current->sent(keys, X11InputThread::now());
        }
        // A fix types on a connection of its own: the keyboard goes back once it has ended.
        handBackDue = handBackDue || fix;
        if (handBackDue && !fix && afterClick.empty())
            handBack();
    }

    // Plays keys again, in order, marked as replays.
    void play(const std::vector<ReplayKey>& keys)
    {
        std::optional<XkbStateRec> state;
        bool primed = false;
        // The XTEST device takes the keyboard over with its first key, and Qt 5 then types in the
        // first group until it hears of the group again.
        if (!keys.empty() && readState(state) && state->locked_group != 0) {
            primed = true;
            primeXTestKeyboard();
            retellGroup(state->locked_group);
        }
        handBackDue = handBackDue || !keys.empty();
        for (const ReplayKey& key : keys) {
            // The user may have switched the layout since the key was typed: it goes out in
            // the group it was typed in, and the user's group comes back at once.
            const bool inItsGroup = key.down && key.group && readState(state) && state->group != *key.group;
            if (inItsGroup && !std::exchange(primed, true))
                primeXTestKeyboard();
            expected.push(key.xKeycode, key.down, EventMark::replay, display);
            if (inItsGroup)
                XkbLockGroup(display, XkbUseCoreKbd, *key.group);
            XTestFakeKeyEvent(display, key.xKeycode, key.down ? True : False, CurrentTime);
            if (inItsGroup)
                XkbLockGroup(display, XkbUseCoreKbd, state->locked_group);
            if (key.xKeycode < replayedDown.size()) {
                replayedDown[key.xKeycode] = key.down;
                const bool upPassed = key.down && keptDown[key.xKeycode] && upPassedFirst[key.xKeycode];
                if (key.down)
                    keptDown[key.xKeycode] = upPassedFirst[key.xKeycode] = false;
                if (upPassed) {
                    replayedDown[key.xKeycode] = false;
                    letGo(key.xKeycode);
                }
            }
        }
    }

    // Keys the server gave our grab before it takes the ungrab would reach us after it, and be
    // played behind keys typed meanwhile, which go straight to the application: the grab ends
    // only once every event the server sent up to now has been read and judged.
    bool grabbedAllRead()
    {
        if (XPending(display) > 0)
            return false;
        XSync(display, False);
        return XPending(display) == 0;
    }

    // The master keyboard takes over the XTEST device's keymap at its first key from it, and
    // applications then read the keyboard state afresh, after our group lock has been undone: a
    // release of a key that types nothing makes that happen before the lock.
    void primeXTestKeyboard() { XTestFakeKeyEvent(display, kNoKey, False, CurrentTime); }

    // Qt 5 starts from the first group each time the server's keyboard changes device (it takes
    // the device's keymap with a fresh state), and follows the locked group again only once that
    // changes. The group is locked away and back: the change tells every program.
    void retellGroup(uint32_t group)
    {
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XkbLockGroup(display, XkbUseCoreKbd, group);
    }

    // After our keys, the server's keyboard goes back to the device the user types on, and the
    // group is told again: the user's next key, which would otherwise make that change itself,
    // types in the layout in force in every program.
    void handBack()
    {
        handBackDue = false;
        if (userKeyboard == 0)
            return;
        withOthersHeld([&] {
            std::optional<XkbStateRec> state;
            if (!readState(state) || state->locked_group == 0)
                return;
            X11ErrorTrap trap(display);
            // The device may have gone meanwhile.
            if (XDevice* device = XOpenDevice(display, static_cast<XID>(userKeyboard))) {
                XTestFakeDeviceKeyEvent(display, device, kNoKey, False, nullptr, 0, CurrentTime);
                XCloseDevice(display, device);
                retellOnSwitch = true;
            }
            retellGroup(state->locked_group);
            trap.sync();
        });
    }

    // The group is read and told again with no other client's request in between: a layout the
    // user switches to meanwhile comes after ours, instead of being undone by a group read before.
    void withOthersHeld(const std::function<void()>& fn)
    {
        std::lock_guard opening(x11OpeningLock());
        XGrabServer(display);
        fn();
        XUngrabServer(display);
        XFlush(display);
    }

    // The server's keyboard state, asked once per batch of replays: events not read yet may have
    // changed it.
    bool readState(std::optional<XkbStateRec>& state)
    {
        if (!state) {
            XkbStateRec fresh{};
            if (XkbGetState(display, XkbUseCoreKbd, &fresh) != Success)
                return false;
            state = fresh;
        }
        return true;
    }

    // The user let go of a key we played again: the XTEST device lets go of it, unseen.
    void releaseReplayed(uint32_t keycode)
    {
        if (keycode >= replayedDown.size() || !replayedDown[keycode])
            return;
        replayedDown[keycode] = false;
        letGo(keycode);
    }

    // Lets go of a key for the applications, unseen by the listeners.
    void letGo(uint32_t keycode)
    {
        expected.push(keycode, false, EventMark::switcherTyping, display);
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        XFlush(display);
        handBackDue = true;
    }

    // Runs the barriers synced in an earlier pass, every event before their round trip being
    // handled now, then takes those asked for since; true when it took any, which wait for the
    // events that their round trip brings in.
    bool serveBarriers()
    {
        postAll(synced);
        {
            std::lock_guard lock(mutex);
            synced.swap(barriers);
        }
        if (synced.empty())
            return false;
        // After the round trip, every event the server sent before it is in Xlib's queue.
        XSync(display, False);
        return true;
    }

    static void postAll(std::vector<std::function<void()>>& fns)
    {
        for (auto& fn : fns)
            base::mainLoop().post(std::move(fn));
        fns.clear();
    }

    // Nothing waits on a thread that has ended.
    void endBarriers()
    {
        postAll(synced);
        std::lock_guard lock(mutex);
        ended = true;
        postAll(barriers);
    }

    int pollTimeout()
    {
        auto current = currentInterceptor();
        std::optional<double> deadline;
        if (current && current->nextDeadline)
            deadline = current->nextDeadline();
        if (pointerLetGo && !clickLanded)
            deadline = std::min(deadline.value_or(clickWaitUntil), clickWaitUntil);
        if (keepsPointerFor(current))
            deadline = std::min(deadline.value_or(fixSeenAt + kClickHoldLimit), fixSeenAt + kClickHoldLimit);
        if (!deadline)
            return -1;
        double left = *deadline - X11InputThread::now();
        return left <= 0 ? 0 : static_cast<int>(left * 1000) + 1;
    }

    // The XTEST devices, and the devices a hold grabs: every hardware keyboard, and the master
    // pointer (a click waits, frozen in the server, until the hold or its fix ends or keys typed
    // after it are due: the window manager would otherwise move the focus, and the caret, under the
    // keys of a fix; only a grab of the pointer itself plays the frozen clicks once it ends, a slave
    // device's drops them).
    void readDevices()
    {
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
        std::set<int> ids;
        for (int i = 0; i < count; ++i)
            if (devices[i].name && std::strstr(devices[i].name, "XTEST"))
                ids.insert(devices[i].deviceid);
        grabTargets.clear();
        floating.clear();
        for (int i = 0; i < count; ++i) {
            const XIDeviceInfo& device = devices[i];
            if (device.use == XIFloatingSlave)
                floating.insert(device.deviceid);
            const bool keyboard = device.use == XISlaveKeyboard;
            if ((keyboard || device.use == XIMasterPointer) && !ids.contains(device.deviceid))
                grabTargets.push_back({device.deviceid, keyboard});
        }
        std::stable_partition(
            grabTargets.begin(), grabTargets.end(), [](const GrabTarget& target) { return target.keyboard; });
        if (devices)
            XIFreeDeviceInfo(devices);
        classifier.setXTestDevices(std::move(ids));
    }

    void readHeldKeys()
    {
        char keys[32] = {};
        XQueryKeymap(display, keys);
        down.clear();
        for (uint32_t code = 0; code < 256; ++code)
            if (keys[code / 8] & (1 << (code % 8)))
                down.insert(code);
    }

    // Reads the focus and follows it: told when it leaves that window.
    void followFocus()
    {
        const Window root = DefaultRootWindow(display);
        X11ErrorTrap trap(display);
        // The focus may move again before the selection takes: read once more until it stays.
        for (int reads = 0; reads < 3; ++reads) {
            focus = X11FocusPin::focus(display).value_or(0);
            if (focus != watchedFocus) {
                if (watchedFocus != 0 && watchedFocus != root)
                    XSelectInput(display, watchedFocus, NoEventMask);
                if (focus != 0 && focus != root)
                    XSelectInput(display, focus, FocusChangeMask);
                watchedFocus = focus;
            }
            if (X11FocusPin::focus(display).value_or(0) == focus)
                break;
        }
        // A window destroyed meanwhile has no selection to change.
        trap.sync();
    }

    void reloadKeymap()
    {
        keymapNames = x11KeymapNames(display);
        if (auto fresh = KeyTranslation::fromServer(XGetXCBConnection(display)))
            translation = std::move(fresh);
    }

    void post(InputEvent event)
    {
        std::weak_ptr<Listeners> weak = listeners;
        base::mainLoop().post([weak, event = std::move(event)] {
            if (auto target = weak.lock())
                target->signal.emit(event);
        });
    }

    // A raw event, or a key event our grab received (`grabbed`).
    void handleRaw(int type, const XIRawEvent& raw, unsigned long serial, bool grabbed = false)
    {
        const bool isKey = type == XI_RawKeyPress || type == XI_RawKeyRelease;
        // Ours, or no key at all. The hand-back's has now made the keyboard the user's: the group
        // is told again behind that change too, should the server have made it after the first.
        if (isKey && raw.detail == int(kNoKey)) {
            if (std::exchange(retellOnSwitch, false) && !classifier.isXTestDevice(raw.sourceid))
                withOthersHeld([&] {
                    std::optional<XkbStateRec> state;
                    if (readState(state) && state->locked_group != 0)
                        retellGroup(state->locked_group);
                });
            return;
        }
        if (isKey && !classifier.isXTestDevice(raw.sourceid))
            userKeyboard = raw.sourceid;
        auto current = currentInterceptor();
        // The grab delivers this key itself.
        if (!grabbed && (type == XI_RawKeyPress || type == XI_RawKeyRelease) && current
            && grabs.kept(raw.sourceid, serial))
            return;
        InputEvent event;
        event.timeMs = serverTime.unwrap(static_cast<uint32_t>(raw.time));
        if (type == XI_RawButtonPress || type == XI_RawButtonRelease) {
            // The wheel comes as buttons 4 to 7; scrolling is no click.
            if (!(raw.detail <= 3 || raw.detail == 8 || raw.detail == 9) || floating.contains(raw.deviceid))
                return;
            // A click is heard from its device, as it happens; its release through the master
            // pointer, once no grab holds it any more.
            const bool fromMaster = raw.deviceid != raw.sourceid;
            if (type == XI_RawButtonRelease) {
                if (fromMaster)
                    clicksUnreleased = std::max(0, clicksUnreleased - 1);
                return;
            }
            if (fromMaster)
                return;
            ++clicksUnreleased;
            // The keyboards went free for a long fix, the pointer stays held: this click waits
            // for the fix, and so must the keys typed after it.
            if (pointerHeld && !holding)
                grab();
            clickInHold = clickInHold || holding;
            event.kind = InputEvent::Kind::buttonDown;
            event.button = raw.detail;
        } else {
            uint32_t keycode = static_cast<uint32_t>(raw.detail);
            event.xKeycode = keycode;
            event.keyCode = KeyCodes::fromXKeycode(keycode).value_or(-1);
            if (type == XI_RawKeyPress) {
                event.kind = InputEvent::Kind::keyDown;
                event.isRepeat = !down.insert(keycode).second;
                if (translation)
                    event.text = translation->type(keycode);
            } else {
                event.kind = InputEvent::Kind::keyUp;
                down.erase(keycode);
            }
        }
        for (uint32_t code : down)
            if (auto position = KeyCodes::fromXKeycode(code))
                event.heldKeys.push_back(*position);
        if (translation) {
            event.group = translation->group();
            event.capsLock = translation->capsLock();
        }
        classifier.classify(event, raw.sourceid);
        if (grabbed && !(current && current->filter) && event.source == InputSource::user
            && (event.kind == InputEvent::Kind::keyDown
                || (event.xKeycode < replayedDown.size() && replayedDown[event.xKeycode]))) {
            // The hold was given up while this key was on its way to our grab: the application
            // never got it. It is played again at once, ahead of the ungrab, and reaches the
            // listeners when it comes back.
            std::lock_guard lock(mutex);
            replays.push_back({event.xKeycode, event.kind == InputEvent::Kind::keyDown});
            return;
        }
        const bool wasDownUnwatched = event.xKeycode < downUnwatched.size() && downUnwatched[event.xKeycode];
        if (event.source == InputSource::user && event.xKeycode < downUnwatched.size()
            && event.kind != InputEvent::Kind::buttonDown)
            downUnwatched[event.xKeycode]
                = event.kind == InputEvent::Kind::keyDown && !grabbed && !(current && current->filter);
        if (grabbed && event.kind == InputEvent::Kind::keyUp && event.source == InputSource::user
            && wasDownUnwatched) {
            // The application saw the key go down: held behind the hold, its key-up would leave
            // the key down there, and repeating, until the hold ends.
            letGo(event.xKeycode);
            post(std::move(event));
            return;
        }
        if (current && current->filter) {
            std::optional<bool> kept;
            if (event.kind != InputEvent::Kind::buttonDown)
                kept = grabbed;
            // A held key reaches the listeners when it is played again.
            if (current->filter(event, X11InputThread::now(), kept)) {
                if (event.kind == InputEvent::Kind::keyDown && event.source == InputSource::user
                    && event.xKeycode < keptDown.size())
                    keptDown[event.xKeycode] = true;
                return;
            }
        }
        if (event.kind == InputEvent::Kind::keyUp && event.source == InputSource::user) {
            if (event.xKeycode < keptDown.size() && keptDown[event.xKeycode])
                upPassedFirst[event.xKeycode] = true;
            releaseReplayed(event.xKeycode);
        }
        post(std::move(event));
    }

    void handle(XEvent& xevent)
    {
        if (xevent.type == FocusIn || xevent.type == FocusOut) {
            followFocus();
            return;
        }
        if (xevent.type == GenericEvent && xevent.xcookie.extension == xiOpcode) {
            if (!XGetEventData(display, &xevent.xcookie))
                return;
            int type = xevent.xcookie.evtype;
            if (type == XI_RawKeyPress || type == XI_RawKeyRelease || type == XI_RawButtonPress
                || type == XI_RawButtonRelease) {
                handleRaw(type, *static_cast<XIRawEvent*>(xevent.xcookie.data), xevent.xcookie.serial);
            } else if (type == XI_KeyPress || type == XI_KeyRelease) {
                const auto& device = *static_cast<XIDeviceEvent*>(xevent.xcookie.data);
                keptByLastHold = !holding;
                XIRawEvent raw{};
                raw.time = device.time;
                raw.detail = device.detail;
                raw.sourceid = device.sourceid;
                handleRaw(type == XI_KeyPress ? XI_RawKeyPress : XI_RawKeyRelease, raw, xevent.xcookie.serial,
                    true);
            } else if (type == XI_HierarchyChanged)
                readDevices();
            XFreeEventData(display, &xevent.xcookie);
            return;
        }
        if (xevent.type == xkbEventBase) {
            auto* xkb = reinterpret_cast<XkbEvent*>(&xevent);
            if (xkb->any.xkb_type == XkbStateNotify && translation) {
                const XkbStateNotifyEvent& s = xkb->state;
                translation->updateMask(s.base_mods, s.latched_mods, s.locked_mods, s.base_group,
                    s.latched_group, s.locked_group);
            } else if (xkb->any.xkb_type == XkbMapNotify) {
                reloadKeymap();
            } else if (xkb->any.xkb_type == XkbNewKeyboardNotify) {
                // Sent each time keys come from another device than the last (our replays by
                // XTest, then the user's keyboard), nearly always with the same keymap: the key
                // behind it would wait milliseconds for a rebuild.
                if (x11KeymapNames(display) != keymapNames)
                    reloadKeymap();
            }
        }
    }

    void run()
    {
        runLoop();
        endBarriers();
    }

    void runLoop()
    {
        pollfd fds[3] = {{ConnectionNumber(display), POLLIN, 0}, {stopFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        while (!X11Errors::isBroken(display)) {
            // Keys waiting to be played again go out before the next event is judged: a key of
            // the user's must not find them still here and take them for lost.
            while (XPending(display) > 0 && !X11Errors::isBroken(display)) {
                serveInterceptor();
                XEvent xevent;
                XNextEvent(display, &xevent);
                handle(xevent);
            }
            serveInterceptor();
            if (X11Errors::isBroken(display))
                break;
            if (XPending(display) > 0 || serveBarriers())
                continue;
            if (::poll(fds, 3, pollTimeout()) < 0 && errno != EINTR)
                break;
            if (fds[1].revents & POLLIN)
                break;
            if (fds[2].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] auto read = ::read(wakeFd, &count, sizeof count);
            }
        }
        if (X11Errors::isBroken(display)) {
            listening = false;
            std::weak_ptr<Listeners> weak = listeners;
            base::mainLoop().post([weak] {
                if (auto target = weak.lock())
                    target->lost.emit();
            });
            return;
        }
        if (!afterClick.empty()) {
            letPointerGo();
            play(afterClick);
        }
        if (holding || pointerHeld)
            ungrab();
    }
};

std::unique_ptr<X11InputThread> X11InputThread::start(
    const std::string& displayName, ExpectedEventQueue& expected)
{
    XInitThreads();
    auto impl = std::make_unique<Impl>(expected);
    impl->display = openX11Display(displayName);
    if (!impl->display)
        return nullptr;
    Display* display = impl->display;
    auto fail = [&]() -> std::unique_ptr<X11InputThread> {
        XCloseDisplay(display);
        return nullptr;
    };
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &impl->xiOpcode, &event, &error))
        return fail();
    int major = 2, minor = 1;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
        return fail();
    int xtestEvent = 0, xtestError = 0, xtestMajor = 0, xtestMinor = 0;
    if (!XTestQueryExtension(display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor))
        return fail();
    int xkbOpcode = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &xkbOpcode, &impl->xkbEventBase, &xkbError, &xkbMajor, &xkbMinor))
        return fail();
    X11Errors::adopt(display);

    Window root = DefaultRootWindow(display);
    unsigned char rawBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(rawBits, XI_RawKeyPress);
    XISetMask(rawBits, XI_RawKeyRelease);
    // Clicks come from the devices themselves: a hold keeps the master pointer's clicks frozen
    // until it ends, and the keys typed after one would be judged before it.
    unsigned char deviceBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(deviceBits, XI_HierarchyChanged);
    XISetMask(deviceBits, XI_RawButtonPress);
    XISetMask(deviceBits, XI_RawButtonRelease);
    XIEventMask masks[2]
        = {{XIAllMasterDevices, sizeof rawBits, rawBits}, {XIAllDevices, sizeof deviceBits, deviceBits}};
    XISelectEvents(display, root, masks, 2);
    unsigned long xkbMask = XkbStateNotifyMask | XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, xkbMask, xkbMask);
    XSelectInput(display, root, FocusChangeMask);

    impl->reloadKeymap();
    impl->readDevices();
    impl->readHeldKeys();
    impl->followFocus();
    XSync(display, False);
    impl->stopFd = ::eventfd(0, EFD_CLOEXEC);
    impl->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->stopFd < 0 || impl->wakeFd < 0) {
        X11Errors::release(display);
        return fail();
    }
    impl->listening = true;
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<X11InputThread>(new X11InputThread(std::move(impl)));
}

X11InputThread::X11InputThread(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

X11InputThread::~X11InputThread()
{
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(impl_->stopFd, &one, sizeof one);
    if (impl_->thread.joinable())
        impl_->thread.join();
    ::close(impl_->stopFd);
    ::close(impl_->wakeFd);
    const bool broken = X11Errors::isBroken(impl_->display);
    X11Errors::release(impl_->display);
    // After an I/O error XCloseDisplay waits forever for Xlib's display lock: a dead connection
    // is left as it is.
    if (!broken)
        XCloseDisplay(impl_->display);
}

base::Subscription X11InputThread::listen(Listener listener)
{
    return impl_->listeners->signal.subscribe(std::move(listener));
}

bool X11InputThread::isListening() const { return impl_->listening; }

base::Subscription X11InputThread::onLost(std::function<void()> fn)
{
    return impl_->listeners->lost.subscribe(std::move(fn));
}

bool X11InputThread::isHolding() const { return impl_->holding; }

bool X11InputThread::isHoldingClicks() const { return impl_->pointerHeld; }

std::optional<uint64_t> X11InputThread::holdFocus() const
{
    const unsigned long window = impl_->holdFocus;
    return impl_->holding && window != 0 ? std::optional<uint64_t>(window) : std::nullopt;
}

void X11InputThread::intercept(std::shared_ptr<Interceptor> interceptor)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->interceptor = std::move(interceptor);
    }
    wake();
}

void X11InputThread::stopIntercepting(const std::shared_ptr<Interceptor>& interceptor)
{
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->interceptor != interceptor)
            return;
        impl_->interceptor.reset();
    }
    wake();
}

void X11InputThread::replay(std::vector<ReplayKey> keys)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->replays.insert(impl_->replays.end(), keys.begin(), keys.end());
    }
    wake();
}

void X11InputThread::afterPendingEvents(std::function<void()> fn)
{
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->ended) {
            impl_->barriers.push_back(std::move(fn));
            fn = nullptr;
        }
    }
    if (fn)
        base::mainLoop().post(std::move(fn));
    wake();
}

void X11InputThread::wake()
{
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(impl_->wakeFd, &one, sizeof one);
}

double X11InputThread::now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace platform
