#include "platform/accessibility/AtspiAccessibility.h"

#include "base/LogSink.h"
#include "platform/accessibility/AtspiFocusRead.h"
#include "platform/windows/ActiveWindow.h"

#include <atspi/atspi.h>

#include <chrono>
#include <deque>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// A GError is read as "not available".
struct Error {
    GError* error = nullptr;
    ~Error()
    {
        if (error)
            g_error_free(error);
    }
    GError** operator&() { return &error; }
    explicit operator bool() const { return error != nullptr; }
};

template <class T> struct Owned {
    T* object = nullptr;
    ~Owned()
    {
        if (object)
            g_object_unref(object);
    }
};

void setTimeout(std::chrono::milliseconds timeout) { atspi_set_timeout(int(timeout.count()), -1); }

AccessibleRole mapRole(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_PARAGRAPH:
        return AccessibleRole::text;
    case ATSPI_ROLE_PASSWORD_TEXT:
        return AccessibleRole::passwordText;
    case ATSPI_ROLE_TERMINAL:
        return AccessibleRole::terminal;
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_HTML_CONTAINER:
        return AccessibleRole::document;
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return AccessibleRole::label;
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_GROUPING:
        return AccessibleRole::group;
    case ATSPI_ROLE_SCROLL_PANE:
        return AccessibleRole::scrollPane;
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return AccessibleRole::list;
    case ATSPI_ROLE_TABLE:
        return AccessibleRole::table;
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
        return AccessibleRole::tree;
    case ATSPI_ROLE_IMAGE:
        return AccessibleRole::image;
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_FRAME:
        return AccessibleRole::window;
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return AccessibleRole::button;
    default:
        return AccessibleRole::other;
    }
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    bool contains = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return contains;
}

// Whether the element has the focus and whether it is editable, from one read of its states.
std::optional<AtspiFocusRead> focusAndEditable(AtspiAccessible* accessible)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return std::nullopt;
    AtspiFocusRead read;
    read.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    read.editable = atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
    g_object_unref(states);
    return read;
}

constexpr int64_t kTextUnitsPerMillisecond = 2048;
constexpr auto kLongestTextTimeout = std::chrono::milliseconds(4000);

class AtspiElement final : public AccessibleElement {
public:
    // What the focus tracker read already is not asked again: each question is a round trip to
    // the application while the user waits for the panel.
    AtspiElement(AtspiAccessible* accessible, int32_t pid, std::chrono::milliseconds timeout,
        std::optional<AccessibleRole> role = std::nullopt, std::optional<bool> editable = std::nullopt,
        std::optional<std::optional<TextRange>> range = std::nullopt)
        : accessible_(static_cast<AtspiAccessible*>(g_object_ref(accessible)))
        , pid_(pid)
        , timeout_(timeout)
        , role_(role)
        , editable_(editable)
        , range_(range)
    {
    }
    ~AtspiElement() override { g_object_unref(accessible_); }

    int32_t processId() override { return pid_; }

    std::optional<AccessibleRole> role() override
    {
        if (role_)
            return role_;
        setTimeout(timeout_);
        Error error;
        AtspiRole role = atspi_accessible_get_role(accessible_, &error);
        if (error)
            return std::nullopt;
        return mapRole(role);
    }

    bool isEditable() override
    {
        if (editable_)
            return *editable_;
        setTimeout(timeout_);
        return hasState(accessible_, ATSPI_STATE_EDITABLE);
    }

    std::optional<TextRange> selectedRange() override
    {
        // Read with the states once, for the capture that asked for this element.
        if (auto read = std::exchange(range_, std::nullopt))
            return *read;
        Owned<AtspiText> owned{textInterface()};
        AtspiText* text = owned.object;
        if (!text)
            return std::nullopt;
        // The first selection is asked for at once, not after the count of selections: one round
        // trip less for a selection. Toolkits answer it without a selection with an error or an
        // empty range, and the caret is asked for then; an application that let the question
        // time out is not asked again.
        auto asked = std::chrono::steady_clock::now();
        Error rangeError;
        AtspiRange* range = atspi_text_get_selection(text, 0, &rangeError);
        if (!rangeError && range && range->end_offset > range->start_offset && range->start_offset >= 0) {
            TextRange result{range->start_offset, range->end_offset - range->start_offset};
            g_free(range);
            return result;
        }
        g_free(range);
        if (rangeError && std::chrono::steady_clock::now() - asked >= timeout_)
            return std::nullopt;
        Error caretError;
        int caret = atspi_text_get_caret_offset(text, &caretError);
        if (caretError)
            return std::nullopt;
        return TextRange{caret, 0};
    }

    std::optional<std::string> selectedText() override
    {
        auto range = selectedRange();
        if (!range)
            return std::nullopt;
        if (range->length == 0)
            return std::string();
        return text(*range);
    }

    std::optional<std::string> text(TextRange range) override
    {
        Owned<AtspiText> owned{textInterface()};
        setTimeout(textTimeout(range));
        AtspiText* text = owned.object;
        if (!text)
            return std::nullopt;
        Error error;
        gchar* value
            = atspi_text_get_text(text, gint(range.location), gint(range.location + range.length), &error);
        if (error || !value)
            return std::nullopt;
        std::string result(value);
        g_free(value);
        return result;
    }

    std::optional<base::Rect> bounds(TextRange range) override
    {
        Owned<AtspiText> owned{textInterface()};
        AtspiText* text = owned.object;
        if (!text)
            return std::nullopt;
        Error error;
        AtspiRect* rect = atspi_text_get_range_extents(
            text, gint(range.location), gint(range.location + range.length), ATSPI_COORD_TYPE_SCREEN, &error);
        if (error || !rect)
            return std::nullopt;
        base::Rect result{double(rect->x), double(rect->y), double(rect->width), double(rect->height)};
        g_free(rect);
        return result;
    }

    std::optional<base::Rect> frame() override
    {
        setTimeout(timeout_);
        AtspiComponent* component = atspi_accessible_get_component_iface(accessible_);
        if (!component)
            return std::nullopt;
        Owned<AtspiComponent> owned{component};
        Error error;
        AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
        if (error || !rect)
            return std::nullopt;
        base::Rect result{double(rect->x), double(rect->y), double(rect->width), double(rect->height)};
        g_free(rect);
        return result;
    }

    std::optional<std::vector<TextAttributeRun>> attributedText(TextRange range) override
    {
        Owned<AtspiText> owned{textInterface()};
        AtspiText* text = owned.object;
        if (!text)
            return std::nullopt;
        std::vector<TextAttributeRun> runs;
        int64_t end = range.location + range.length;
        for (int64_t offset = range.location; offset < end;) {
            gint start = 0, stop = 0;
            Error error;
            GHashTable* attributes
                = atspi_text_get_attribute_run(text, gint(offset), TRUE, &start, &stop, &error);
            if (error)
                return std::nullopt;
            // A run that does not reach past the offset still moves the walk on by one unit.
            int64_t next = std::min<int64_t>(end, std::max<int64_t>(stop, offset + 1));
            TextAttributeRun run;
            if (attributes) {
                GHashTableIter iter;
                gpointer key = nullptr, value = nullptr;
                g_hash_table_iter_init(&iter, attributes);
                while (g_hash_table_iter_next(&iter, &key, &value))
                    run.attributes[static_cast<const char*>(key)] = static_cast<const char*>(value);
                g_hash_table_unref(attributes);
            }
            Error textError;
            gchar* piece = atspi_text_get_text(text, gint(offset), gint(next), &textError);
            if (textError || !piece)
                return std::nullopt;
            run.text = piece;
            g_free(piece);
            runs.push_back(std::move(run));
            offset = next;
        }
        return runs;
    }

    BoundsAndText boundsAndText(TextRange boundsRange, TextRange textRange) override
    {
        if (auto both = AtspiFocusRead::boundsAndText(
                accessible_, boundsRange, timeout_, textRange, textTimeout(textRange)))
            return *both;
        return {bounds(boundsRange), text(textRange)};
    }

private:
    // A long text takes its owner a while to put together and send (10 MB: 0.7 s on a busy
    // machine); an owner that answers at all answers in proportion to the length.
    std::chrono::milliseconds textTimeout(TextRange range) const
    {
        return std::min(
            timeout_ + std::chrono::milliseconds(range.length / kTextUnitsPerMillisecond), kLongestTextTimeout);
    }

    // The text interface, after setting this element's time-out for the reads that follow.
    AtspiText* textInterface()
    {
        setTimeout(timeout_);
        return atspi_accessible_get_text_iface(accessible_);
    }

    AtspiAccessible* accessible_;
    int32_t pid_;
    std::chrono::milliseconds timeout_;
    std::optional<AccessibleRole> role_;
    std::optional<bool> editable_;
    std::optional<std::optional<TextRange>> range_;
};

constexpr auto kTrackerTimeout = std::chrono::milliseconds(250);

int32_t ownPid() { return int32_t(getpid()); }

// Whether libatspi reached the accessibility bus. Its first answer holds for the process: a
// later atspi_init says "already done" even when the first found no bus. Without a bus every
// call that needs one ends the process in g_error, so none may be made.
bool connectBus()
{
    static const bool connected = [] {
        int result = atspi_init();
        if (result > 1) {
            base::log(base::LogLevel::warning,
                "Специальные возможности недоступны: нет связи с шиной AT-SPI (сеансовая шина D-Bus "
                "недоступна или служба AT-SPI не запущена)");
        }
        return result <= 1;
    }();
    return connected;
}

} // namespace

AtspiAccessibility::AtspiAccessibility(ActiveWindow& window)
    : window_(window)
{
    if (!connectBus())
        return;
    listener_ = atspi_event_listener_new(&AtspiAccessibility::onFocus, this, nullptr);
    Error error;
    atspi_event_listener_register(listener_, "object:state-changed:focused", &error);
}

AtspiAccessibility::~AtspiAccessibility()
{
    if (listener_) {
        Error error;
        atspi_event_listener_deregister(listener_, "object:state-changed:focused", &error);
        g_object_unref(listener_);
    }
    forget();
}

void AtspiAccessibility::forget()
{
    if (focused_)
        g_object_unref(focused_);
    focused_ = nullptr;
    focusedPid_ = 0;
    holdsFocus_ = false;
    focusedRole_.reset();
}

void AtspiAccessibility::onFocus(AtspiEvent* event, void* data)
{
    if (!event)
        return;
    // The event is ours to free.
    std::unique_ptr<AtspiEvent, void (*)(AtspiEvent*)> owned(
        event, [](AtspiEvent* e) { g_boxed_free(ATSPI_TYPE_EVENT, e); });
    auto* self = static_cast<AtspiAccessibility*>(data);
    if (!event->source)
        return;
    // An element that lost the focus is kept, to be asked first at the next lookup: the panel
    // takes the keyboard from it, and it gets it back with no new event when the panel goes.
    if (event->detail1 == 0) {
        if (event->source == self->focused_)
            self->holdsFocus_ = false;
        return;
    }
    setTimeout(kTrackerTimeout);
    self->holdsFocus_ = false;
    // The bus daemon answers this one; the element's own questions go to its process.
    Error pidError;
    auto pid = int32_t(atspi_accessible_get_process_id(event->source, &pidError));
    // Our own windows (the panel taking the keyboard) are never asked: the answer would need the
    // main thread this call blocks, so each question would wait out its whole time-out.
    if (pidError || pid == ownPid())
        return;
    self->forget();
    self->focused_ = static_cast<AtspiAccessible*>(g_object_ref(event->source));
    self->focusedPid_ = pid;
    self->holdsFocus_ = true;
    Error roleError;
    AtspiRole role = atspi_accessible_get_role(event->source, &roleError);
    if (!roleError)
        self->focusedRole_ = mapRole(role);
}

AtspiAccessible* AtspiAccessibility::searchFocus(int32_t pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    Owned<AtspiAccessible> ownedDesktop{desktop};
    Error countError;
    int applications = atspi_accessible_get_child_count(desktop, &countError);
    if (countError)
        return nullptr;
    for (int i = 0; i < applications; ++i) {
        Error childError;
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, &childError);
        if (childError || !application)
            continue;
        Owned<AtspiAccessible> ownedApplication{application};
        Error pidError;
        if (int32_t(atspi_accessible_get_process_id(application, &pidError)) != pid || pidError)
            continue;
        // Breadth first, bounded: large trees (a spreadsheet) must not stall the main thread.
        std::deque<std::pair<AtspiAccessible*, int>> queue{
            {static_cast<AtspiAccessible*>(g_object_ref(application)), 0}};
        int visited = 0;
        AtspiAccessible* found = nullptr;
        while (!queue.empty()) {
            auto [node, depth] = queue.front();
            queue.pop_front();
            if (!found && ++visited <= kMaxWalkNodes) {
                if (depth > 0 && hasState(node, ATSPI_STATE_FOCUSED)) {
                    found = static_cast<AtspiAccessible*>(g_object_ref(node));
                } else if (depth < kMaxWalkDepth) {
                    Error error;
                    int children = atspi_accessible_get_child_count(node, &error);
                    for (int c = 0; !error && c < children && int(queue.size()) + visited < kMaxWalkNodes;
                         ++c) {
                        Error childError2;
                        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, c, &childError2);
                        if (!childError2 && child)
                            queue.emplace_back(child, depth + 1);
                    }
                }
            }
            g_object_unref(node);
        }
        return found;
    }
    return nullptr;
}

std::shared_ptr<AccessibleElement> AtspiAccessibility::focusedElement(std::chrono::milliseconds timeout)
{
    return find(timeout, false);
}

std::shared_ptr<AccessibleElement> AtspiAccessibility::focusedElementWithRange(std::chrono::milliseconds timeout)
{
    return find(timeout, true);
}

std::shared_ptr<AccessibleElement> AtspiAccessibility::find(std::chrono::milliseconds timeout, bool withRange)
{
    if (!listener_)
        return nullptr;
    auto front = window_.frontApplication();
    if (!front || !front->pid || *front->pid == ownPid())
        return nullptr;
    setTimeout(timeout);
    if (focused_ && focusedPid_ == *front->pid) {
        auto read = withRange ? AtspiFocusRead::ask(focused_, timeout) : focusAndEditable(focused_);
        if (read && read->focused) {
            holdsFocus_ = true;
            std::optional<std::optional<TextRange>> range;
            if (withRange)
                range = read->range;
            return std::make_shared<AtspiElement>(
                focused_, focusedPid_, timeout, focusedRole_, read->editable, range);
        }
    }
    if (focused_ && focusedPid_ != *front->pid)
        forget();
    // No focus event from the front application yet (it started before us): look for it.
    AtspiAccessible* found = searchFocus(*front->pid);
    if (!found)
        return nullptr;
    forget();
    focused_ = found;
    focusedPid_ = *front->pid;
    holdsFocus_ = true;
    Error roleError;
    AtspiRole role = atspi_accessible_get_role(found, &roleError);
    if (!roleError)
        focusedRole_ = mapRole(role);
    return std::make_shared<AtspiElement>(focused_, focusedPid_, timeout, focusedRole_);
}

std::optional<AccessibleRole> AtspiAccessibility::focusedRole()
{
    auto front = window_.frontApplication();
    if (!focused_ || !holdsFocus_ || !front || front->pid != focusedPid_)
        return std::nullopt;
    return focusedRole_;
}

} // namespace platform
