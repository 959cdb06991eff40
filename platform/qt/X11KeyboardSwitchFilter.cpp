/*
 * Drops XKB new-keyboard events for the core keyboard when the keymap's names equal those last
 * remembered, and lets the rest through to Qt. Installation needs Qt's xcb platform and a working
 * XKB extension, and yields nullptr otherwise. The names are first read at construction, then
 * again for each matching event, so the stored copy follows what Qt was last told.
 */
#include "platform/qt/X11KeyboardSwitchFilter.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace platform {
namespace {

// The start of XKB's new-keyboard event as the server sends it.
struct NewKeyboardNotify {
    // Field order and sizes must match the wire layout, because raw events are cast to this type;
    // deviceID sits at byte 8.
    uint8_t responseType;
    uint8_t xkbType;
    uint16_t sequence;
    uint32_t time;
    uint8_t deviceID;
};

} // namespace

std::unique_ptr<X11KeyboardSwitchFilter> X11KeyboardSwitchFilter::install()
{
    Display* display = sharedX11Display();
    if (!display || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
        return nullptr;
    xcb_connection_t* connection = XGetXCBConnection(display);
    // XKB has to be set up on the xcb connection before the core keyboard's device id can be asked
    // for.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const int32_t core = xkb_x11_get_core_keyboard_device_id(connection);
    if (core < 0)
        return nullptr;
    std::unique_ptr<X11KeyboardSwitchFilter> filter(new X11KeyboardSwitchFilter(uint8_t(event), core));
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    return filter;
}

X11KeyboardSwitchFilter::X11KeyboardSwitchFilter(uint8_t xkbEvent, int32_t coreKeyboard)
    : xkbEvent_(xkbEvent)
    , coreKeyboard_(coreKeyboard)
    , names_(x11KeymapNames(sharedX11Display()))
{
}

X11KeyboardSwitchFilter::~X11KeyboardSwitchFilter()
{
    if (auto* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool X11KeyboardSwitchFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const NewKeyboardNotify*>(message);
    // All XKB events share one event code, so the second byte tells them apart. Events from other
    // devices pass to Qt untouched.
    if ((event->responseType & 0x7F) != xkbEvent_ || event->xkbType != XkbNewKeyboardNotify
        || event->deviceID != coreKeyboard_)
        return false;
    const auto names = x11KeymapNames(sharedX11Display());
    // Names that are all zero never count as a match, even against an equal stored value, so such
    // an event still reaches Qt.
    if (names == names_ && names != decltype(names){})
        return true;
    // Stored before Qt handles the event, so that later switches with the same names are dropped.
    names_ = names;
    return false;
}

} // namespace platform
