#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One clipboard item: its types (MIME types and marker names) with their data.
using PasteboardItem = std::map<std::string, std::string>;

// How the owner handed one type over, where the window system keeps more than the bytes (X11: the
// target asked for, the type of the property the data came in, and its unit: 8, 16 or 32 bits).
struct PasteboardForm {
    std::string target;
    std::string type;
    int format = 8;

    bool operator==(const PasteboardForm&) const = default;
};

// The clipboard's content as one read found it. A read that missed some of the owner's data
// (too large, too slow, the owner gone) says what in `missing`: written back, such a snapshot
// would replace the user's clipboard with part of it.
struct PasteboardSnapshot {
    std::vector<PasteboardItem> items;
    std::string missing;
    // The forms of the first item's types, by type; a type without one goes back as its own
    // target with bytes.
    std::map<std::string, PasteboardForm> forms = {};
    // Targets the owner offered and then refused to hand over: written back, the clipboard is
    // without them.
    std::vector<std::string> withheld = {};

    bool complete() const { return missing.empty(); }
};

// Who holds the clipboard, as the window system names it (X11: the owner's window and the server
// time it took the clipboard).
struct PasteboardOwner {
    uint64_t id = 0;
    uint64_t since = 0;

    bool operator==(const PasteboardOwner&) const = default;
};

// The system clipboard. Reads of another owner's data are bounded, so a hung owner never
// blocks the caller for long; a type whose data does not arrive in time is left out.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Raised by every write, ours and other programs'.
    virtual int64_t changeCount() = 0;
    // Whether the clipboard still holds our own write that left the count at `count`. Where the
    // window system names the owner at once, another program's later write is known here before
    // the count moves.
    virtual bool holdsOwnWrite(int64_t count) { return changeCount() == count; }
    // The clipboard's owner now, known before the count moves: another program's write changes
    // it. Always the same where the window system names no owner.
    virtual PasteboardOwner owner() { return {}; }
    // Whether the clipboard's owner now is the program with the keyboard focus, by the window
    // system's word, before the count moves. True where it names no owner or no focus.
    virtual bool heldByFocusedProgram() { return true; }
    // Every item with every type whose data could be read; the window system's own
    // bookkeeping types are left out.
    virtual std::vector<PasteboardItem> items() = 0;
    // The items, and whether they are all the owner holds.
    virtual PasteboardSnapshot snapshot() { return {items(), {}}; }
    // The data of one type of the first item; none when absent or unreadable.
    virtual std::optional<std::string> data(const std::string& type);
    // The same, asking the owner for nothing but its list of types and that one: a secret's text is
    // never fetched for it.
    virtual std::optional<std::string> dataOnly(const std::string& type) { return data(type); }
    // Replaces the content with `items` (none: an empty clipboard).
    virtual void write(const std::vector<PasteboardItem>& items) = 0;
    // Writes a snapshot back, each type in the form it came in where the window system keeps forms.
    virtual void restore(const PasteboardSnapshot& snapshot) { write(snapshot.items); }
    // How many times the program with the keyboard focus has been handed the text of what we hold
    // (a list of its types or a marker asked for aside; other programs, such as clipboard managers,
    // aside): a paste being served. Read on a later turn of the main
    // loop than a request, it counts that request answered. None where the window system does not
    // tell.
    virtual std::optional<int64_t> fetches() { return std::nullopt; }
    // How many times that program has asked for a form of text that what we hold is not in: refused,
    // it goes on to ask for another. Counted as `fetches` counts; none where `fetches` is none.
    virtual std::optional<int64_t> refusals() { return std::nullopt; }
    // Calls `fn` on the main thread once every request for what we hold that was made before this
    // call has been answered, the answers ahead of anything the program sends after `fn`: a key
    // sent then reaches a program that asked behind the text it asked for. At once where the window
    // system does not tell of requests.
    virtual void afterAnswers(std::function<void()> fn) { fn(); }
    // How many times that program has asked for the list of types of what we hold, answered as
    // `fetches` counts. None where the window system does not tell.
    virtual std::optional<int64_t> listings() { return std::nullopt; }

    // The primary selection, where X11 terminals keep what is selected in them and from where
    // they paste with Shift+Insert. Its text while the active window holds it; none otherwise, or
    // where the window system has no such selection.
    virtual std::optional<std::string> frontSelectionText() { return std::nullopt; }
    // Makes `text` the primary selection, ours until another program selects something.
    virtual void writeSelection(const std::string& text) { (void)text; }
    // Gives the primary selection up while it is still ours; the text it held before
    // `writeSelection` comes back.
    virtual void releaseSelection() {}

    // The text, as Qt keeps it; on X11 it is served as UTF8_STRING and the other text targets.
    static constexpr const char* kTextType = "text/plain";
    static constexpr const char* kHtmlType = "text/html";
    static constexpr const char* kRtfType = "text/rtf";

    // The owner of another program's data has this long to hand over all its types together; what
    // has not come by then is missing. Only the time spent waiting for its answers counts.
    static constexpr auto kReadLimit = std::chrono::milliseconds(1000);
};

// The process's clipboard: the Qt one once the application installs it, or a test's.
Pasteboard& pasteboard();
void installPasteboard(Pasteboard* pasteboard);

} // namespace platform
