#include "platform/qt/X11SelectionFetches.h"

#include "platform/x11/X11Clients.h"
#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

std::vector<uint32_t> atoms(Display* display, std::vector<const char*> names)
{
    std::vector<Atom> found(names.size(), None);
    XInternAtoms(display, const_cast<char**>(names.data()), int(names.size()), False, found.data());
    return {found.begin(), found.end()};
}

} // namespace

std::unique_ptr<X11SelectionFetches> X11SelectionFetches::install()
{
    Display* display = sharedX11Display();
    if (!display || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // The forms Qt serves a text and its HTML in; a paste asks for one or several of them.
    std::unique_ptr<X11SelectionFetches> fetches(
        new X11SelectionFetches(atoms(display, {"CLIPBOARD", "PRIMARY"}),
            atoms(display,
                {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8",
                    "text/html", "text/rtf"}),
            atoms(display, {"TARGETS"}).front()));
    QCoreApplication::instance()->installNativeEventFilter(fetches.get());
    return fetches;
}

X11SelectionFetches::X11SelectionFetches(
    std::vector<uint32_t> selections, std::vector<uint32_t> textTargets, uint32_t targets)
    : selections_(std::move(selections))
    , textTargets_(std::move(textTargets))
    , targets_(targets)
{
}

X11SelectionFetches::~X11SelectionFetches()
{
    if (auto* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool X11SelectionFetches::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_selection_request_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST)
        return false;
    auto has = [](const std::vector<uint32_t>& list, uint32_t atom) {
        return std::find(list.begin(), list.end(), atom) != list.end();
    };
    if (!has(selections_, event->selection))
        return false;
    if (has(textTargets_, event->target) && fromFocusedProgram(event->requestor))
        ++count_;
    else if (event->target == targets_ && fromFocusedProgram(event->requestor))
        ++listings_;
    return false;
}

bool X11SelectionFetches::fromFocusedProgram(uint32_t requestor) const
{
    Display* display = sharedX11Display();
    unsigned long focus = x11FocusWindow(display);
    // Toolkits fetch through hidden windows of their own, never the focused one: the client tells.
    return focus == 0 || x11SameProgram(display, requestor, focus);
}

} // namespace platform
