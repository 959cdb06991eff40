/*
 * Asks an element's process several AT-SPI questions over D-Bus at once and decodes the answers.
 * Both entry points take libatspi's connection for the element, build the calls, send them all and
 * only then wrap the pending calls in `Reply`, whose constructor blocks; a `Reply` made between
 * two sends would bring back one wait per question. Small decoders turn each reply into an
 * optional and accept null, so a question that failed costs only its own value. The result as a
 * whole is empty only when the element has no connection.
 */
#include "platform/accessibility/AtspiFocusRead.h"

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <array>
#include <cstdint>
#include <string>

namespace platform {
namespace {

// Sends a call without waiting for its answer; nullptr when it could not be sent.
DBusPendingCall* send(DBusConnection* bus, DBusMessage* call, std::chrono::milliseconds timeout)
{
    // libdbus can report success and still leave this null, when the connection is closed, so
    // callers go by the pointer and not by the return value.
    DBusPendingCall* pending = nullptr;
    if (call && !dbus_connection_send_with_reply(bus, call, &pending, int(timeout.count())))
        pending = nullptr;
    // The caller's reference ends here whether or not the send worked; a call must not be touched
    // after it was passed in.
    if (call)
        dbus_message_unref(call);
    return pending;
}

// The answer to a sent call; nullptr for an error, a time-out or a call never sent.
DBusMessage* answer(DBusPendingCall* pending)
{
    if (!pending)
        return nullptr;
    // Blocking also flushes the queued calls. A time-out comes back as an error message made by
    // libdbus itself, so the type check below covers it together with errors from the application.
    dbus_pending_call_block(pending);
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    if (reply && dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        dbus_message_unref(reply);
        return nullptr;
    }
    return reply;
}

// Owns one answer, or null. Copying is deleted because two owners would release the same message
// twice.
struct Reply {
    explicit Reply(DBusPendingCall* pending)
        : message(answer(pending))
    {
    }
    ~Reply()
    {
        if (message)
            dbus_message_unref(message);
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    DBusMessage* message;
};

// The states are a bit set over two 32-bit words, low word first: state 40 is bit 8 of the second
// word. `state` must be below 64.
bool hasState(const std::array<uint32_t, 2>& states, AtspiStateType state)
{
    return (states[state / 32] >> (state % 32)) & 1u;
}

std::optional<std::array<uint32_t, 2>> states(DBusMessage* reply)
{
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply, &iter)
        || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY
        || dbus_message_iter_get_element_type(&iter) != DBUS_TYPE_UINT32)
        return std::nullopt;
    DBusMessageIter words;
    dbus_message_iter_recurse(&iter, &words);
    // Words missing from a short answer stay zero, so their states read as not set; words after
    // the second are ignored.
    std::array<uint32_t, 2> result{};
    for (uint32_t& word : result) {
        if (dbus_message_iter_get_arg_type(&words) != DBUS_TYPE_UINT32)
            break;
        dbus_message_iter_get_basic(&words, &word);
        dbus_message_iter_next(&words);
    }
    return result;
}

std::optional<TextRange> selection(DBusMessage* reply)
{
    dbus_int32_t start = 0, end = 0;
    if (!reply
        || !dbus_message_get_args(
            reply, nullptr, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end, DBUS_TYPE_INVALID))
        return std::nullopt;
    // Toolkits answer it without a selection with an empty range.
    if (end <= start || start < 0)
        return std::nullopt;
    // Offsets become location and length: 3 and 8 give {3, 5}.
    return TextRange{start, end - start};
}

std::optional<int64_t> caret(DBusMessage* reply)
{
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply, &iter)
        || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT)
        return std::nullopt;
    // A property read through `Get` arrives wrapped in a variant, so the integer is one level
    // down.
    DBusMessageIter value;
    dbus_message_iter_recurse(&iter, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_INT32)
        return std::nullopt;
    dbus_int32_t offset = 0;
    dbus_message_iter_get_basic(&value, &offset);
    return offset;
}

// Toolkits answer (iiii), or Qt four plain integers.
std::optional<base::Rect> extents(DBusMessage* reply)
{
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply, &iter))
        return std::nullopt;
    // For plain integers the walk stays at the top level; for a struct the iterator is replaced by
    // one inside it. The same loop then reads x, y, width and height.
    DBusMessageIter field = iter;
    if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_STRUCT)
        dbus_message_iter_recurse(&iter, &field);
    std::array<dbus_int32_t, 4> values{};
    for (dbus_int32_t& value : values) {
        if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_INT32)
            return std::nullopt;
        dbus_message_iter_get_basic(&field, &value);
        dbus_message_iter_next(&field);
    }
    return base::Rect{double(values[0]), double(values[1]), double(values[2]), double(values[3])};
}

std::optional<std::string> text(DBusMessage* reply)
{
    const char* value = nullptr;
    if (!reply || !dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &value, DBUS_TYPE_INVALID)
        || !value)
        return std::nullopt;
    // `value` points into the message, so it is copied before the `Reply` releases it.
    return std::string(value);
}

// libatspi's connection to the element's process; nullptr when it has none.
DBusConnection* busOf(AtspiAccessible* accessible)
{
    // These are the fields `callTo` uses unchecked, so this test has to come first. The connection
    // is borrowed and must not be released.
    AtspiObject* object = ATSPI_OBJECT(accessible);
    if (!object->app || !object->app->bus || !object->app->bus_name || !object->path)
        return nullptr;
    return object->app->bus;
}

// A call to the element's own object; only for an element with a connection.
DBusMessage* callTo(AtspiAccessible* accessible, const char* interface, const char* method)
{
    AtspiObject* object = ATSPI_OBJECT(accessible);
    return dbus_message_new_method_call(object->app->bus_name, object->path, interface, method);
}

DBusMessage* rangeCall(AtspiAccessible* accessible, const char* method, TextRange range)
{
    DBusMessage* call = callTo(accessible, ATSPI_DBUS_INTERFACE_TEXT, method);
    // The end offset is exclusive: {4, 3} is sent as 4 and 7.
    auto start = dbus_int32_t(range.location);
    auto end = dbus_int32_t(range.location + range.length);
    if (call)
        dbus_message_append_args(call, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end, DBUS_TYPE_INVALID);
    return call;
}

} // namespace

std::optional<AtspiFocusRead> AtspiFocusRead::ask(
    AtspiAccessible* accessible, std::chrono::milliseconds timeout)
{
    DBusConnection* bus = busOf(accessible);
    if (!bus)
        return std::nullopt;
    auto call
        = [&](const char* interface, const char* method) { return callTo(accessible, interface, method); };
    DBusMessage* getSelection = call(ATSPI_DBUS_INTERFACE_TEXT, "GetSelection");
    dbus_int32_t first = 0;
    if (getSelection)
        dbus_message_append_args(getSelection, DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID);
    DBusMessage* getCaret = call(DBUS_INTERFACE_PROPERTIES, "Get");
    const char* textInterface = ATSPI_DBUS_INTERFACE_TEXT;
    const char* caretOffset = "CaretOffset";
    if (getCaret)
        dbus_message_append_args(
            getCaret, DBUS_TYPE_STRING, &textInterface, DBUS_TYPE_STRING, &caretOffset, DBUS_TYPE_INVALID);

    // All three are on their way before the first answer is awaited.
    DBusPendingCall* askedStates = send(bus, call(ATSPI_DBUS_INTERFACE_ACCESSIBLE, "GetState"), timeout);
    DBusPendingCall* askedSelection = send(bus, getSelection, timeout);
    DBusPendingCall* askedCaret = send(bus, getCaret, timeout);
    Reply stateReply(askedStates);
    Reply selectionReply(askedSelection);
    Reply caretReply(askedCaret);

    // Without a usable state answer both flags stay false, and `AtspiAccessibility::find` then
    // treats the element as not focused.
    AtspiFocusRead read;
    if (auto words = states(stateReply.message)) {
        read.focused = hasState(*words, ATSPI_STATE_FOCUSED);
        read.editable = hasState(*words, ATSPI_STATE_EDITABLE);
    }
    read.range = selection(selectionReply.message);
    // The caret was asked for in advance but counts only without a selection: a caret at 12 gives
    // {12, 0}.
    if (!read.range) {
        if (auto offset = caret(caretReply.message))
            read.range = TextRange{*offset, 0};
    }
    return read;
}

std::optional<AccessibleElement::BoundsAndText> AtspiFocusRead::boundsAndText(AtspiAccessible* accessible,
    TextRange boundsRange, std::chrono::milliseconds boundsTimeout, TextRange textRange,
    std::chrono::milliseconds textTimeout)
{
    DBusConnection* bus = busOf(accessible);
    if (!bus)
        return std::nullopt;
    DBusMessage* getExtents = rangeCall(accessible, "GetRangeExtents", boundsRange);
    dbus_uint32_t screen = ATSPI_COORD_TYPE_SCREEN;
    // The coordinate type follows the two offsets that `rangeCall` has already appended; the
    // arguments go by position.
    if (getExtents)
        dbus_message_append_args(getExtents, DBUS_TYPE_UINT32, &screen, DBUS_TYPE_INVALID);
    DBusPendingCall* askedExtents = send(bus, getExtents, boundsTimeout);
    DBusPendingCall* askedText = send(bus, rangeCall(accessible, "GetText", textRange), textTimeout);
    Reply extentsReply(askedExtents);
    Reply textReply(askedText);
    // Either half may be empty while the other is kept. The pair itself is still returned, so
    // `AtspiElement::boundsAndText` does not repeat the questions one by one.
    return AccessibleElement::BoundsAndText{extents(extentsReply.message), text(textReply.message)};
}

} // namespace platform
