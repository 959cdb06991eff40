/*
 * Answers clipboard requests from a table of prepared bytes before Qt sees them. The table is
 * filled by serve(); nativeEventFilter() passes each selection request to answer(), which writes
 * the data into a property of the requestor's window, or starts a chunked transfer when it exceeds
 * chunkBytes_. From then on the requestor's deletions of that property drive sendNext(), with no
 * timer and no blocking wait. Transfers share ownership of their data with the table, so replacing
 * the table leaves them intact.
 */
#include "platform/qt/X11ExactTargets.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

// Errors of requests to another program's window (it may be gone) are ours to drop, not Qt's to log.
void forget(xcb_connection_t* connection, xcb_void_cookie_t cookie) { xcb_discard_reply(connection, cookie.sequence); }

} // namespace

std::unique_ptr<X11ExactTargets> X11ExactTargets::install()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    std::unique_ptr<X11ExactTargets> targets(new X11ExactTargets(x11->connection()));
    QCoreApplication::instance()->installNativeEventFilter(targets.get());
    return targets;
}

// The atom() calls in the initializers already use connection_, which therefore has to stay
// declared before the atoms.
X11ExactTargets::X11ExactTargets(xcb_connection_t* connection)
    : connection_(connection)
    , clipboard_(atom("CLIPBOARD"))
    , incr_(atom("INCR"))
{
    // A request's header takes 24 bytes; without BIG-REQUESTS a request is at most 256 kB.
    size_t largest = size_t(xcb_get_maximum_request_length(connection_)) * 4;
    // The server's limit counts 4-byte units. With a limit of 65535 units, 262140 bytes less 1024
    // of headroom leaves chunks of 261116. Rounding down to a multiple of 4 keeps 16- and 32-bit
    // units whole across chunks.
    chunkBytes_ = std::min(kChunkBytes, largest > 1024 ? (largest - 1024) & ~size_t(3) : size_t(4096));
}

X11ExactTargets::~X11ExactTargets()
{
    if (auto* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

// Waits for a server round trip and creates the atom if it does not exist yet; a failed request
// yields XCB_ATOM_NONE.
uint32_t X11ExactTargets::atom(const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.data()), nullptr);
    uint32_t atom = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Replaces the whole table. A target's format must be at least 8, since answer() and sendNext()
// divide by its byte count. Entries whose name or type got no atom are left out, and requests for
// them fall through to Qt.
void X11ExactTargets::serve(const std::map<std::string, Target>& targets)
{
    targets_.clear();
    for (const auto& [name, target] : targets) {
        auto data = std::make_shared<Data>();
        data->type = atom(target.type);
        data->format = uint8_t(target.format);
        data->bytes = target.bytes;
        uint32_t key = atom(name);
        if (key != XCB_ATOM_NONE && data->type != XCB_ATOM_NONE)
            targets_[key] = std::move(data);
    }
}

bool X11ExactTargets::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    switch (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F) {
    case XCB_SELECTION_REQUEST:
        return answer(message);
    case XCB_PROPERTY_NOTIFY:
        // Qt may watch the same window for a transfer of its own.
        sendNext(message);
        return false;
    default:
        return false;
    }
}

bool X11ExactTargets::answer(const void* message)
{
    const auto& request = *static_cast<const xcb_selection_request_event_t*>(message);
    if (request.selection != clipboard_)
        return false;
    auto found = targets_.find(request.target);
    if (found == targets_.end())
        return false;
    const auto now = std::chrono::steady_clock::now();
    // Abandoned transfers are dropped here, when the next served request arrives, which releases
    // the data they hold.
    std::erase_if(transfers_, [&](const Transfer& t) { return now - t.lastAsked > kChunkSilence; });
    // Clients from before ICCCM 2 name no property: the target is the property then.
    uint32_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    const Data& data = *found->second;
    const size_t unit = data.format / 8;
    if (data.bytes.size() <= chunkBytes_) {
        forget(connection_,
            xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, data.type,
                data.format, uint32_t(data.bytes.size() / unit), data.bytes.data()));
    } else {
        // Each deletion of the property by the requestor asks for the next chunk.
        uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Deletions must be selected before the INCR property is written, or a fast requestor's
        // first deletion could go unnoticed and the transfer would stall.
        forget(connection_,
            xcb_change_window_attributes_checked(connection_, request.requestor, XCB_CW_EVENT_MASK, &mask));
        // The INCR property carries the total byte count, not the data.
        uint32_t size = uint32_t(data.bytes.size());
        forget(connection_,
            xcb_change_property_checked(
                connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size));
        transfers_.push_back({request.requestor, property, found->second, 0, now});
    }
    // The notify goes out after the property is written, because the requestor reads the property
    // as soon as it arrives.
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // An event goes as 32 bytes, which is the notify's size.
    char event[32] = {};
    std::copy_n(reinterpret_cast<const char*>(&notify), std::min(sizeof notify, sizeof event), event);
    forget(connection_,
        xcb_send_event_checked(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event));
    xcb_flush(connection_);
    // Returning true stops Qt from answering the same request a second time.
    return true;
}

void X11ExactTargets::sendNext(const void* message)
{
    const auto& change = *static_cast<const xcb_property_notify_event_t*>(message);
    // Our own property writes also raise this event, with the new-value state; only a deletion
    // asks for more.
    if (change.state != XCB_PROPERTY_DELETE)
        return;
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
        [&](const Transfer& t) { return t.requestor == change.window && t.property == change.atom; });
    if (it == transfers_.end())
        return;
    const Data& data = *it->data;
    const size_t unit = data.format / 8;
    // With chunks of 261116, 600000 bytes go out as 261116, 261116, 77768 and then 0, one per
    // deletion. The final empty write tells the requestor that the data is complete.
    size_t size = std::min(chunkBytes_, data.bytes.size() - it->sent);
    size -= size % unit;
    // The last chunk is an empty one.
    forget(connection_,
        xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, it->requestor, it->property, data.type,
            data.format, uint32_t(size / unit), data.bytes.data() + it->sent));
    it->sent += size;
    it->lastAsked = std::chrono::steady_clock::now();
    if (size == 0) {
        uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        forget(connection_,
            xcb_change_window_attributes_checked(connection_, it->requestor, XCB_CW_EVENT_MASK, &none));
        // Erasing comes last, since the requests above still read the window through the iterator.
        transfers_.erase(it);
    }
    xcb_flush(connection_);
}

} // namespace platform
