#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Reads the CLIPBOARD selection of another program on a connection of its own, on a thread of
// its own, with one limit for the whole read on the time spent waiting for the owner's answers: a
// hung owner costs at most the limit (Qt's own clipboard waits seconds per read and cannot be
// bounded), and a busy machine that keeps the program from running does not count against an owner
// that answered. Every format is asked for at once, so a slow one does not hold up the others.
// Large data comes in the owner's chunks (INCR) up to a size cap. The window system's bookkeeping
// targets are left out, and so are the older text forms (STRING, TEXT, COMPOUND_TEXT) beside a
// UTF8_STRING, which Qt makes again from it; the text is the owner's UTF8_STRING, and its
// text/plain;charset=utf-8 keeps the owner's bytes while both fit the cap together (else it is the
// text again: the cap counts the user's text once). Each type keeps the form it came in (its
// property's type and unit). A change of owner during the read makes it incomplete.
class X11SelectionReader {
public:
    static constexpr auto kTotalTimeout = Pasteboard::kReadLimit;
    static constexpr size_t kSizeCapBytes = size_t(64) << 20;
    // Real owners offer a few dozen formats; more is an owner we do not take.
    static constexpr size_t kTargetCap = 1000;
    // How long the reader, when it goes, waits for its reads and drains to stop.
    static constexpr auto kStopBound = std::chrono::milliseconds(1000);

    struct Limits {
        // The time the whole read may wait for the owner.
        std::chrono::milliseconds total = kTotalTimeout;
        size_t sizeCapBytes = kSizeCapBytes;
    };

    // `displayName` as XOpenDisplay takes it (empty: $DISPLAY); `selection` names the selection
    // read (PRIMARY holds what is selected in terminals).
    explicit X11SelectionReader(std::string displayName = {}, std::string selection = "CLIPBOARD");
    // Stops the reads and drains still under way and waits for their threads, at most
    // `kStopBound`: nothing they use may go before them when the program quits. A read ends the
    // drain an earlier one left, so the reader keeps at most one at a time.
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // The owner's item; no items when nobody owns the clipboard. Whatever could not be read in
    // time or within the cap makes the snapshot incomplete.
    PasteboardSnapshot read(Limits limits) const;
    PasteboardSnapshot read() const { return read(Limits{}); }
    // Only `types` of the owner's item, of those it offers: the owner is asked for its list of
    // formats and those, nothing else.
    PasteboardSnapshot readTypes(const std::vector<std::string>& types, Limits limits) const;
    PasteboardSnapshot readTypes(const std::vector<std::string>& types) const { return readTypes(types, Limits{}); }

private:
    struct Threads;
    PasteboardSnapshot start(Limits limits, std::optional<std::vector<std::string>> only) const;

    std::string displayName_;
    std::string selection_;
    std::shared_ptr<Threads> threads_;
};

} // namespace platform
