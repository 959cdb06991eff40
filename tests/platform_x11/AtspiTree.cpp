/*
 * Reads and drives another process's user interface through libatspi, for tests that need to look
 * inside a running program. Each AtspiObject owns one reference to a libatspi object, and its
 * methods turn a null object or a failed call into an empty, false, zero or -1 result, so callers
 * can chain them unchecked. A search starts at the desktop, picks the application by process id
 * and walks down its tree until a predicate matches. Waiting repeats that whole search, and the
 * click takes its target point from the extents of the object found.
 */
#include "tests/platform_x11/AtspiTree.h"

#include "tests/platform_x11/X11TestEnvironment.h"

#include <atspi/atspi.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <deque>
#include <utility>

namespace test {
namespace {

// Bounds how many nodes findAtspi tests, not how many it queues; past it the search ends as if
// nothing had matched.
constexpr int kMaxNodes = 5000;

// libatspi's errors mean "not available" here; each call frees its own.
struct Error {
    GError* error = nullptr;
    ~Error()
    {
        if (error)
            g_error_free(error);
    }
    explicit operator bool() const { return error != nullptr; }
};

// Takes ownership of `text`: copies it, then frees it. Null, as a failed call returns, becomes an
// empty string.
std::string taken(gchar* text)
{
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (!states)
        return false;
    bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

} // namespace

AtspiObject::AtspiObject(AtspiAccessible* object)
    : object_(object)
{
}

AtspiObject::~AtspiObject()
{
    if (object_)
        g_object_unref(object_);
}

AtspiObject::AtspiObject(AtspiObject&& other) noexcept
    : object_(std::exchange(other.object_, nullptr))
{
}

// Swapping hands the old reference to `other`, whose destructor releases it; assigning an object
// to itself changes nothing.
AtspiObject& AtspiObject::operator=(AtspiObject&& other) noexcept
{
    std::swap(object_, other.object_);
    return *this;
}

std::string AtspiObject::name() const
{
    Error error;
    return object_ ? taken(atspi_accessible_get_name(object_, &error.error)) : std::string();
}

std::string AtspiObject::role() const
{
    Error error;
    return object_ ? taken(atspi_accessible_get_role_name(object_, &error.error)) : std::string();
}

pid_t AtspiObject::processId() const
{
    Error error;
    pid_t pid = object_ ? pid_t(atspi_accessible_get_process_id(object_, &error.error)) : -1;
    return error ? -1 : pid;
}

bool AtspiObject::isShowing() const { return object_ && hasState(object_, ATSPI_STATE_SHOWING); }

bool AtspiObject::isFocused() const { return object_ && hasState(object_, ATSPI_STATE_FOCUSED); }

bool AtspiObject::isFocusable() const { return object_ && hasState(object_, ATSPI_STATE_FOCUSABLE); }

bool AtspiObject::isSelected() const { return object_ && hasState(object_, ATSPI_STATE_SELECTED); }

bool AtspiObject::isChecked() const { return object_ && hasState(object_, ATSPI_STATE_CHECKED); }

std::string AtspiObject::text() const
{
    AtspiText* text = object_ ? atspi_accessible_get_text_iface(object_) : nullptr;
    if (!text)
        return {};
    Error countError, error;
    const int count = atspi_text_get_character_count(text, &countError.error);
    // The end offset counts characters, not bytes: "жук" has a count of 3 but fills 6 bytes of
    // UTF-8. Without a count there is no range to ask for.
    std::string held = countError ? std::string() : taken(atspi_text_get_text(text, 0, count, &error.error));
    g_object_unref(text);
    return held;
}

std::vector<AtspiObject> AtspiObject::children() const
{
    std::vector<AtspiObject> list;
    if (!object_)
        return list;
    Error countError;
    int count = atspi_accessible_get_child_count(object_, &countError.error);
    // A child that cannot be fetched is skipped, so the list may be shorter than `count` and its
    // positions need not be the child indexes. Each call gets a fresh Error, because GLib wants
    // the pointer null on entry.
    for (int i = 0; !countError && i < count; ++i) {
        Error error;
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object_, i, &error.error))
            list.emplace_back(child);
    }
    return list;
}

bool AtspiObject::press() const
{
    AtspiAction* action = object_ ? atspi_accessible_get_action_iface(object_) : nullptr;
    if (!action)
        return false;
    Error error;
    bool done = atspi_action_do_action(action, 0, &error.error);
    g_object_unref(action);
    return done && !error;
}

bool AtspiObject::focus() const
{
    AtspiComponent* component = object_ ? atspi_accessible_get_component_iface(object_) : nullptr;
    if (!component)
        return false;
    Error error;
    bool done = atspi_component_grab_focus(component, &error.error);
    g_object_unref(component);
    return done && !error;
}

AtspiObject::Extents AtspiObject::extents() const
{
    AtspiComponent* component = object_ ? atspi_accessible_get_component_iface(object_) : nullptr;
    if (!component)
        return {};
    Error error;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error.error);
    g_object_unref(component);
    Extents extents;
    // A rectangle that comes with an error is ignored in favour of the zeros, yet still freed
    // below.
    if (rect && !error)
        extents = {rect->x, rect->y, rect->width, rect->height};
    if (rect)
        g_free(rect);
    return extents;
}

AtspiObject atspiApplication(pid_t pid)
{
    AtspiObject desktop(atspi_get_desktop(0));
    for (AtspiObject& application : desktop.children()) {
        if (application.processId() == pid)
            return std::move(application);
    }
    return AtspiObject();
}

// `root` itself is not tested. With children A and B, and A1 under A, the order is A, B, A1; a
// node's children are fetched only once it has failed to match.
AtspiObject findAtspi(const AtspiObject& root, const std::function<bool(const AtspiObject&)>& match)
{
    std::deque<AtspiObject> queue;
    for (AtspiObject& child : root.children())
        queue.push_back(std::move(child));
    for (int visited = 0; !queue.empty() && visited < kMaxNodes; ++visited) {
        AtspiObject node = std::move(queue.front());
        queue.pop_front();
        if (match(node))
            return node;
        for (AtspiObject& child : node.children())
            queue.push_back(std::move(child));
    }
    return AtspiObject();
}

AtspiObject waitForAtspi(pid_t pid, const std::function<bool(const AtspiObject&)>& match, double seconds)
{
    AtspiObject found;
    spinUntil(
        [&] {
            // The application is looked up anew on each try, so one that registers late is still
            // found; until then the search runs on an empty object and finds nothing. After a
            // time-out `found` is empty.
            found = findAtspi(atspiApplication(pid), match);
            return bool(found);
        },
        seconds);
    return found;
}

void click(Display* display, const AtspiObject& object)
{
    const AtspiObject::Extents place = object.extents();
    // With x 100 and width 41 the pointer goes to 120. The server delivers the click to whatever
    // lies at that point, so the object must be uncovered and its extents known.
    XTestFakeMotionEvent(display, DefaultScreen(display), place.x + place.width / 2, place.y + place.height / 2,
        CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Xlib buffers requests; the flush sends them, but does not wait for the target to handle the
    // click.
    XFlush(display);
}

} // namespace test
