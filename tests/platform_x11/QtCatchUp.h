#pragma once

#include "tests/platform_x11/X11TestEnvironment.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

// Xlib and xcb after Qt: their macros break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace test {

// Returns once this process's Qt has handled every X event the server sent it before the call, so
// that it knows of another program's new clipboard, and its time: Qt handles events in order, and
// a property change on a window of its own comes after them. Waiting for the clipboard's change
// alone may be satisfied by an earlier owner's departure, leaving Qt's clock behind the new
// owner's, and its next write to the clipboard ignored by the server. Returns the server time of
// the property change Qt handled last, which Qt's clock has reached; 0 when it never came.
inline unsigned long catchUpTimeWithXServer()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    Display* display = x11->display();
    static QWindow* window = [] {
        auto* created = new QWindow;
        created->create();
        return created;
    }();
    struct Marker : QAbstractNativeEventFilter {
        unsigned long window = 0;
        Atom atom = None;
        bool seen = false;
        unsigned long time = 0;
        bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
        {
            auto* event = static_cast<xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                auto* change = static_cast<xcb_property_notify_event_t*>(message);
                if (!seen && change->window == window && change->atom == atom) {
                    seen = true;
                    time = change->time;
                }
            }
            return false;
        }
    } marker;
    marker.window = window->winId();
    marker.atom = XInternAtom(display, "LEXORA_TEST_MARKER", False);
    QCoreApplication::instance()->installNativeEventFilter(&marker);
    long value = 1;
    XChangeProperty(display, marker.window, marker.atom, XA_INTEGER, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&value), 1);
    XFlush(display);
    bool seen = spinUntil([&] { return marker.seen; });
    QCoreApplication::instance()->removeNativeEventFilter(&marker);
    return seen ? marker.time : 0;
}

inline bool catchUpWithXServer() { return catchUpTimeWithXServer() != 0; }

} // namespace test
