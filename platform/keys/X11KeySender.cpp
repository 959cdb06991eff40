/*
 * Plays key presses through XTest on a connection of its own. Presses and modifier changes run as
 * closures through `deliver`, which calls them directly or, with a window pinned, inside the focus
 * grab. Held modifiers are asked of the server again at each use. What lasts between calls is the
 * pinned window and `restored_`, the modifiers pressed again for the user, which the next release
 * takes up. On a broken connection the methods that send return early.
 */
#include "platform/keys/X11KeySender.h"

#include "platform/events/ExpectedEventQueue.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/keys/X11FocusPin.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Every modifier key's position: Ctrl, Alt, Shift and Super, left and right.
constexpr int64_t kModifierPositions[] = {55, 54, 58, 61, 56, 60, 59, 62};

// The map has one bit per key in 32 bytes, so `keycode` must be below 256: key code 37 is bit 5 of
// byte 4.
bool isDown(const char* keys, uint32_t keycode) { return keys[keycode / 8] & (1 << (keycode % 8)); }

// The keys that hold a combination's modifiers.
constexpr std::pair<uint32_t, int64_t> kLeftModifierKeys[]
    = {{KeyModifiers::command, 55}, {KeyModifiers::option, 58}, {KeyModifiers::shift, 56},
        {KeyModifiers::control, 59}, {KeyModifiers::altGraph, 61}};

} // namespace

std::unique_ptr<X11KeySender> X11KeySender::open(const std::string& displayName, ExpectedEventQueue& expected)
{
    Display* display = openX11Display(displayName);
    if (!display)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    X11Errors::adopt(display);
    return std::unique_ptr<X11KeySender>(new X11KeySender(display, expected));
}

X11KeySender::X11KeySender(Display* display, ExpectedEventQueue& expected)
    : display_(display)
    , expected_(expected)
{
}

X11KeySender::~X11KeySender()
{
    X11Errors::release(display_);
    XCloseDisplay(display_);
}

void X11KeySender::send(uint32_t keycode, bool down, EventMark mark)
{
    // The key is announced before it is sent, as it may reach a listener as soon as the server has
    // the request.
    expected_.push(keycode, down, mark, display_);
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

std::vector<uint32_t> X11KeySender::heldModifiers()
{
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    std::vector<uint32_t> held;
    for (int64_t position : kModifierPositions) {
        auto code = KeyCodes::xKeycode(position);
        if (code && isDown(keys, *code))
            held.push_back(*code);
    }
    return held;
}

// Returns just the modifiers the server reports as down. Keys left over in `restored_` are
// released too but not returned, and the set is empty afterwards, so each is dealt with once.
std::vector<uint32_t> X11KeySender::releaseModifiers(EventMark mark)
{
    std::vector<uint32_t> held = heldModifiers();
    for (uint32_t code : held)
        send(code, false, mark);
    // Pressed again for the user, who has let go since: only the XTEST device still holds them.
    for (uint32_t code : std::exchange(restored_, {}))
        if (std::find(held.begin(), held.end(), code) == held.end())
            send(code, false, mark);
    return held;
}

std::set<uint32_t> X11KeySender::physicallyHeld()
{
    std::set<uint32_t> held;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        // The XTEST keyboard holds the keys this class presses, so counting it would make a
        // synthesized press look like the user's own.
        if (devices[i].use != XISlaveKeyboard || (devices[i].name && std::strstr(devices[i].name, "XTEST")))
            continue;
        XDevice* device = XOpenDevice(display_, static_cast<XID>(devices[i].deviceid));
        if (!device)
            continue;
        if (XDeviceState* state = XQueryDeviceState(display_, device)) {
            XInputClass* item = state->data;
            for (int c = 0; c < state->num_classes; ++c) {
                if (item->c_class == KeyClass) {
                    const auto* keys = reinterpret_cast<const XKeyState*>(item);
                    for (uint32_t code = 0; code < 256; ++code)
                        if (isDown(keys->keys, code))
                            held.insert(code);
                }
                // Class records vary in size, so the next one is found by the length of this one.
                item = reinterpret_cast<XInputClass*>(reinterpret_cast<char*>(item) + item->length);
            }
            XFreeDeviceState(state);
        }
        XCloseDevice(display_, device);
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    return held;
}

// With a pinned window that can no longer take the focus, `sendKeys` does not run at all;
// `liftModifiers` then returns an empty list.
void X11KeySender::deliver(const std::function<void()>& sendKeys)
{
    if (pinned_)
        X11FocusPin::sendTo(display_, *pinned_, sendKeys);
    else
        sendKeys();
    XFlush(display_);
}

bool X11KeySender::pinFocus(std::optional<uint64_t> window)
{
    pinned_.reset();
    if (X11Errors::isBroken(display_))
        return true;
    const auto focus = X11FocusPin::focus(display_);
    if (window && !(focus && X11FocusPin::sameTopLevel(display_, *focus, *window)))
        return false;
    // The pin is the window focused now, which may be a different window of the same top-level
    // than the one asked for. With none asked for and no focus, nothing is pinned and the answer
    // is still true.
    pinned_ = focus;
    return true;
}

std::vector<int64_t> X11KeySender::liftModifiers(EventMark mark)
{
    std::vector<int64_t> lifted;
    if (X11Errors::isBroken(display_))
        return lifted;
    deliver([&] {
        for (uint32_t code : releaseModifiers(mark))
            if (auto position = KeyCodes::fromXKeycode(code))
                lifted.push_back(*position);
    });
    return lifted;
}

void X11KeySender::restoreModifiers(const std::vector<int64_t>& lifted, EventMark mark)
{
    if (lifted.empty() || X11Errors::isBroken(display_))
        return;
    // Asked before `deliver`, so a pin's server grab does not last through the device queries.
    const std::set<uint32_t> held = physicallyHeld();
    deliver([&] {
        for (int64_t position : lifted) {
            auto code = KeyCodes::xKeycode(position);
            if (!code || !held.contains(*code))
                continue;
            send(*code, true, mark);
            // Remembered because the XTEST device now holds this key down until `releaseModifiers`
            // lets it go.
            restored_.insert(*code);
        }
    });
}

void X11KeySender::press(int64_t keyCode, uint32_t modifiers, EventMark mark)
{
    auto key = KeyCodes::xKeycode(keyCode);
    if (!key || X11Errors::isBroken(display_))
        return;
    deliver([&] {
        // The user's held modifiers would join the combination: lift them, and leave them up. Only
        // the server knows what is held now (another program may have pressed a key a moment
        // ago), so it is asked each time; listening for its changes instead would leave them
        // piling up at the server between presses.
        releaseModifiers(mark);
        std::vector<uint32_t> held;
        // Modifiers 9, Command and Shift, with position 0 send 37 down, 50 down, 38 down, 38 up,
        // 50 up, 37 up.
        for (const auto& [bit, position] : kLeftModifierKeys) {
            auto code = KeyCodes::xKeycode(position);
            if (!(modifiers & bit) || !code)
                continue;
            send(*code, true, mark);
            held.push_back(*code);
        }
        send(*key, true, mark);
        send(*key, false, mark);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            send(*it, false, mark);
    });
}

void X11KeySender::sync()
{
    // Unlike a flush, this waits for the server's answer; False keeps the events already queued.
    if (!X11Errors::isBroken(display_))
        XSync(display_, False);
}

void X11KeySender::takeKeyboard()
{
    if (X11Errors::isBroken(display_))
        return;
    // Read and told again with no other client in between: a layout the user switches to
    // meanwhile is not undone.
    auto retell = [this] {
        XkbStateRec state{};
        // Group 0 needs no retelling, as a program that starts from the first group is right
        // already.
        if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success || state.locked_group == 0)
            return;
        XTestFakeKeyEvent(display_, KeyCodes::kNoKey, False, CurrentTime);
        // Locking the group already in force changes nothing and would not be reported, hence the
        // detour: with group 1 locked, 0 and then 1.
        XkbLockGroup(display_, XkbUseCoreKbd, 0);
        XkbLockGroup(display_, XkbUseCoreKbd, state.locked_group);
    };
    // `sendTo` takes its own lock and grab, so the ones below are for the case without a pin.
    if (pinned_) {
        deliver(retell);
        return;
    }
    std::lock_guard opening(x11OpeningLock());
    XGrabServer(display_);
    retell();
    XUngrabServer(display_);
    XFlush(display_);
}

void X11KeySender::lockGroup(uint32_t group)
{
    if (X11Errors::isBroken(display_))
        return;
    XkbLockGroup(display_, XkbUseCoreKbd, group);
    XFlush(display_);
}

} // namespace platform
