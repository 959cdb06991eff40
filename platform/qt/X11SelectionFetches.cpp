/*
 * Filters the X11 events Qt is about to handle and tallies selection requests from the focused
 * program as text served, text refused or type lists asked for. Requests pass through unconsumed,
 * so Qt still answers them. clipboardHolds decides which text forms count as served on the
 * clipboard, so it has to follow each change of the held data. afterAnswers sends a marker event
 * to a window of its own, and when the filter sees that marker return, it posts the oldest waiting
 * callback to the main loop. Atoms and focus are looked up through the shared Display, while the
 * marker travels on Qt's connection.
 */
#include "platform/qt/X11SelectionFetches.h"

#include "base/MainLoop.h"
#include "platform/x11/X11Clients.h"
#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// Null when Qt does not run on X11, so each caller checks before using it.
xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The forms Qt serves a text and its HTML in; a paste asks for one or several of them. Qt serves
// the first four from text/plain, and none as COMPOUND_TEXT.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "STRING", "TEXT", "text/plain", "COMPOUND_TEXT",
    "text/plain;charset=utf-8", "text/html", "text/rtf"};
// Counts the leading entries of kTextTargets that text/plain alone can serve, so the order of that
// table matters.
constexpr size_t kFromPlainText = 4;
constexpr const char* kPlainText = "text/plain";

// The result keeps the order of `names`, which callers rely on to pair atoms with names. Passing
// False creates atoms that do not exist yet. Xlib's wider Atom is narrowed to the 32 bits xcb
// uses.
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
    // CLIPBOARD has to come first: `holds` takes the front selection for the clipboard and the
    // other for the primary one.
    std::unique_ptr<X11SelectionFetches> fetches(
        new X11SelectionFetches(atoms(display, {"CLIPBOARD", "PRIMARY"}),
            atoms(display, std::vector<const char*>(std::begin(kTextTargets), std::end(kTextTargets))),
            atoms(display, {"TARGETS"}).front()));
    // Qt does not take ownership of the filter; the destructor takes it out again.
    QCoreApplication::instance()->installNativeEventFilter(fetches.get());
    return fetches;
}

// plainText_ copies from the member textTargets_, since the parameter has been moved from by then.
// This depends on textTargets_ being declared before plainText_.
X11SelectionFetches::X11SelectionFetches(
    std::vector<uint32_t> selections, std::vector<uint32_t> textTargets, uint32_t targets)
    : selections_(std::move(selections))
    , textTargets_(std::move(textTargets))
    , targets_(targets)
    , plainText_(textTargets_.begin(), textTargets_.begin() + kFromPlainText)
{
}

void X11SelectionFetches::clipboardHolds(const std::vector<std::string>& types)
{
    auto has
        = [&](std::string_view type) { return std::find(types.begin(), types.end(), type) != types.end(); };
    onClipboard_.clear();
    // The atoms and kTextTargets share their indexes. Holding {"text/plain", "text/html"} gives
    // five atoms: the first four through text/plain, and text/html by its own name. With an empty
    // list, every text request on the clipboard counts as refused.
    for (size_t i = 0; i < textTargets_.size(); ++i)
        if (has(kTextTargets[i]) || (i < kFromPlainText && has(kPlainText)))
            onClipboard_.push_back(textTargets_[i]);
}

bool X11SelectionFetches::holds(uint32_t selection, uint32_t target) const
{
    const std::vector<uint32_t>& held = selection == selections_.front() ? onClipboard_ : plainText_;
    return std::find(held.begin(), held.end(), target) != held.end();
}

X11SelectionFetches::~X11SelectionFetches()
{
    // The application object may already be gone at shutdown. Callbacks still in waiting_ are
    // dropped without being called.
    if (auto* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    if (xcb_connection_t* connection = marker_ ? qtConnection() : nullptr)
        xcb_destroy_window(connection, marker_);
}

void X11SelectionFetches::afterAnswers(std::function<void()> fn)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection) {
        base::mainLoop().post(std::move(fn));
        return;
    }
    // The marker window is created at the first call and reused. It is never mapped, so it does
    // not show.
    if (!marker_) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        marker_ = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, marker_, screen->root, -1, -1, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        markerType_ = atoms(sharedX11Display(), {"_LEXORA_REQUESTS_ANSWERED"}).front();
    }
    // Sent with no event mask, it comes back to the window's creator: this connection, behind every
    // event the server queued for it before. Qt handles those in order, answering each request.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = marker_;
    event.type = markerType_;
    xcb_send_event(connection, false, marker_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // xcb buffers requests, so without the flush the marker could stay in this process and `fn`
    // would go on waiting.
    xcb_flush(connection);
    // One entry goes in for each marker sent, and markers return in the order sent, so the front
    // entry belongs to the next marker.
    waiting_.push_back(std::move(fn));
}

bool X11SelectionFetches::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    // The server sets the top bit on events that come from a send request: the marker arrives as
    // 161, and 161 & 0x7F gives 33, a client message.
    if ((generic->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        const auto* marker = static_cast<const xcb_client_message_event_t*>(message);
        // Client messages for other windows go on to Qt; the marker itself is consumed below.
        if (marker_ == 0 || marker->window != marker_)
            return false;
        if (waiting_.empty())
            return true;
        std::function<void()> fn = std::move(waiting_.front());
        waiting_.pop_front();
        // The focus query serves only as a round trip, as the server handles a connection's
        // requests in order. The lambda does not capture this object, so it can run after the
        // object is gone.
        base::mainLoop().post([fn = std::move(fn)] {
            // The answers Qt wrote meanwhile are with the server once it has replied to this.
            if (xcb_connection_t* connection = qtConnection())
                std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            fn();
        });
        return true;
    }
    // Only response_type, which every xcb event has, is read before the type is known to match.
    const auto* event = static_cast<const xcb_selection_request_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST)
        return false;
    auto has = [](const std::vector<uint32_t>& list, uint32_t atom) {
        return std::find(list.begin(), list.end(), atom) != list.end();
    };
    if (!has(selections_, event->selection))
        return false;
    // A request for UTF8_STRING while the clipboard holds only text/html raises refusals_. The
    // focus is looked up only after the selection and target match, so other requests cost no such
    // query.
    if (has(textTargets_, event->target) && fromFocusedProgram(event->requestor))
        ++(holds(event->selection, event->target) ? count_ : refusals_);
    else if (event->target == targets_ && fromFocusedProgram(event->requestor))
        ++listings_;
    return false;
}

bool X11SelectionFetches::fromFocusedProgram(uint32_t requestor) const
{
    Display* display = sharedX11Display();
    // The focus is read when the request is handled, not when it was made.
    unsigned long focus = x11FocusWindow(display);
    // Toolkits fetch through hidden windows of their own, never the focused one: the client tells.
    return focus == 0 || x11SameProgram(display, requestor, focus);
}

} // namespace platform
