#include "platform/keys/X11KeySender.h"

#include "platform/events/ExpectedEventQueue.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <utility>
#include <vector>

namespace platform {
namespace {

// Every modifier key's position: Ctrl, Alt, Shift and Super, left and right.
constexpr int64_t kModifierPositions[] = {55, 54, 58, 61, 56, 60, 59, 62};

bool isDown(const char keys[32], uint32_t keycode) { return keys[keycode / 8] & (1 << (keycode % 8)); }

// The keys that hold a combination's modifiers.
constexpr std::pair<uint32_t, int64_t> kLeftModifierKeys[]
    = {{KeyModifiers::command, 55}, {KeyModifiers::option, 58}, {KeyModifiers::shift, 56},
        {KeyModifiers::control, 59}, {KeyModifiers::altGraph, 61}};

} // namespace

std::unique_ptr<X11KeySender> X11KeySender::open(const std::string& displayName, ExpectedEventQueue& expected)
{
    Display* display = XOpenDisplay(displayName.c_str());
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
    expected_.push(keycode, down, mark);
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

void X11KeySender::press(int64_t keyCode, uint32_t modifiers, EventMark mark)
{
    auto key = KeyCodes::xKeycode(keyCode);
    if (!key || X11Errors::isBroken(display_))
        return;
    // The user's held modifiers would join the combination: lift them, and leave them up.
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    for (int64_t position : kModifierPositions) {
        auto code = KeyCodes::xKeycode(position);
        if (code && isDown(keys, *code))
            send(*code, false, mark);
    }
    std::vector<uint32_t> held;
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
