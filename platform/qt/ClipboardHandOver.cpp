/*
 * Asks the clipboard manager to save our clipboard, then turns a nested event loop so that Qt can
 * serve the manager's reads. An event filter notes the manager's answer and the time of the latest
 * read, and a timer checks these to decide when to stop. Without X11, a clipboard of our own or a
 * manager, it returns before sending the request.
 */
#include "platform/qt/ClipboardHandOver.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace platform {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &free);
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
}

// The manager's answer to our request, and when it last asked for the clipboard's data.
class HandOverEvents final : public QAbstractNativeEventFilter {
public:
    HandOverEvents(xcb_window_t requestor, xcb_atom_t clipboard)
        : requestor_(requestor)
        , clipboard_(clipboard)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~HandOverEvents() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    HandOverEvents(const HandOverEvents&) = delete;
    HandOverEvents& operator=(const HandOverEvents&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client, as selection answers are: 159 & 0x7F
        // gives 31, XCB_SELECTION_NOTIFY.
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_SELECTION_NOTIFY
            && reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor == requestor_)
            answered = true;
        // Each request for the clipboard restarts the clock, so the quiet time counts from the
        // latest one.
        if (kind == XCB_SELECTION_REQUEST
            && reinterpret_cast<const xcb_selection_request_event_t*>(event)->selection == clipboard_)
            lastAsked.start();
        // The events are only observed: Qt must still get them, since it is Qt that sends the
        // clipboard's data.
        return false;
    }

    bool answered = false;
    QElapsedTimer lastAsked;

private:
    xcb_window_t requestor_;
    xcb_atom_t clipboard_;
};

} // namespace

void handClipboardToManager()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !clipboard->ownsClipboard())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t manager = atom(connection, "CLIPBOARD_MANAGER");
    if (manager == XCB_ATOM_NONE || selectionOwner(connection, manager) == XCB_NONE)
        return;
    // An unmapped window of our own to receive the manager's answer; its id tells that answer from
    // those to other requests.
    const xcb_window_t requestor = xcb_generate_id(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, requestor, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    HandOverEvents events(requestor, atom(connection, "CLIPBOARD"));
    // No list of targets in the property: the manager saves them all.
    xcb_convert_selection(connection, requestor, manager, atom(connection, "SAVE_TARGETS"),
        atom(connection, "_LEXORA_SAVE_TARGETS"), XCB_CURRENT_TIME);
    // xcb buffers requests; unflushed, this one might not reach the server while the loop waits
    // for its answer.
    xcb_flush(connection);

    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        // The clock is invalid until the first read, so a manager that has not asked yet is not
        // taken as quiet. With a last read at 350 ms, the wait ends at the first check from 550 ms
        // on.
        const bool quiet = events.lastAsked.isValid() && events.lastAsked.elapsed() >= kHandOverQuiet.count();
        // Losing the clipboard ends the wait too, as there is nothing of ours left to hand over.
        if (events.answered || !clipboard->ownsClipboard() || quiet || waited.elapsed() >= kHandOverLongest.count())
            loop.quit();
    });
    check.start(10);
    // User input is held back, so that no click or key is handled in the middle of the hand-over.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    xcb_destroy_window(connection, requestor);
    xcb_flush(connection);
    // A manager that took what it wanted without saying so has it; Qt would wait for its answer.
    if (!events.answered && clipboard->ownsClipboard())
        clipboard->clear();
}

} // namespace platform
