#include "platform/events/X11InputThread.h"

#include "base/MainLoop.h"
#include "platform/events/EventClassifier.h"
#include "platform/events/ServerTime.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyTranslation.h"
#include "platform/x11/X11Errors.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace platform {

// Main-thread side: the listeners, reached by the posts of the input thread.
struct Listeners {
    base::Signal<InputEvent> signal;
};

struct X11InputThread::Impl {
    Display* display = nullptr;
    int xiOpcode = 0;
    int xkbEventBase = 0;
    int stopFd = -1;
    std::atomic<bool> listening{false};
    EventClassifier classifier;
    std::unique_ptr<KeyTranslation> translation;
    ServerTime serverTime;
    std::set<uint32_t> down; // X key codes held now
    std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();
    std::thread thread;

    explicit Impl(ExpectedEventQueue& expected)
        : classifier(expected)
    {
    }

    void findXTestDevices()
    {
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
        std::set<int> ids;
        for (int i = 0; i < count; ++i)
            if (devices[i].name && std::strstr(devices[i].name, "XTEST"))
                ids.insert(devices[i].deviceid);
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

    void reloadKeymap()
    {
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

    void handleRaw(int type, const XIRawEvent& raw)
    {
        InputEvent event;
        event.timeMs = serverTime.unwrap(static_cast<uint32_t>(raw.time));
        if (type == XI_RawButtonPress) {
            // The wheel comes as buttons 4 to 7; scrolling is no click.
            if (!(raw.detail <= 3 || raw.detail == 8 || raw.detail == 9))
                return;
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
        post(std::move(event));
    }

    void handle(XEvent& xevent)
    {
        if (xevent.type == GenericEvent && xevent.xcookie.extension == xiOpcode) {
            if (!XGetEventData(display, &xevent.xcookie))
                return;
            int type = xevent.xcookie.evtype;
            if (type == XI_RawKeyPress || type == XI_RawKeyRelease || type == XI_RawButtonPress)
                handleRaw(type, *static_cast<XIRawEvent*>(xevent.xcookie.data));
            else if (type == XI_HierarchyChanged)
                findXTestDevices();
            XFreeEventData(display, &xevent.xcookie);
            return;
        }
        if (xevent.type == xkbEventBase) {
            auto* xkb = reinterpret_cast<XkbEvent*>(&xevent);
            if (xkb->any.xkb_type == XkbStateNotify && translation) {
                const XkbStateNotifyEvent& s = xkb->state;
                translation->updateMask(s.base_mods, s.latched_mods, s.locked_mods, s.base_group,
                    s.latched_group, s.locked_group);
            } else if (xkb->any.xkb_type == XkbMapNotify || xkb->any.xkb_type == XkbNewKeyboardNotify) {
                reloadKeymap();
            }
        }
    }

    void run()
    {
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stopFd, POLLIN, 0}};
        while (!X11Errors::isBroken(display)) {
            while (XPending(display) > 0 && !X11Errors::isBroken(display)) {
                XEvent xevent;
                XNextEvent(display, &xevent);
                handle(xevent);
            }
            if (X11Errors::isBroken(display))
                break;
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents & POLLIN)
                break;
        }
    }
};

std::unique_ptr<X11InputThread> X11InputThread::start(
    const std::string& displayName, ExpectedEventQueue& expected)
{
    XInitThreads();
    auto impl = std::make_unique<Impl>(expected);
    impl->display = XOpenDisplay(displayName.c_str());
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
    XISetMask(rawBits, XI_RawButtonPress);
    unsigned char hierarchyBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchyBits, XI_HierarchyChanged);
    XIEventMask masks[2] = {
        {XIAllMasterDevices, sizeof rawBits, rawBits}, {XIAllDevices, sizeof hierarchyBits, hierarchyBits}};
    XISelectEvents(display, root, masks, 2);
    unsigned long xkbMask = XkbStateNotifyMask | XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, xkbMask, xkbMask);

    impl->translation = KeyTranslation::fromServer(XGetXCBConnection(display));
    impl->findXTestDevices();
    impl->readHeldKeys();
    XSync(display, False);
    impl->stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (impl->stopFd < 0) {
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
    X11Errors::release(impl_->display);
    XCloseDisplay(impl_->display);
}

base::Subscription X11InputThread::listen(Listener listener)
{
    return impl_->listeners->signal.subscribe(std::move(listener));
}

bool X11InputThread::isListening() const { return impl_->listening; }

} // namespace platform
