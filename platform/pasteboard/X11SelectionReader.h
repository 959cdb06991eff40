#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// Reads the CLIPBOARD selection of another program on a connection of its own, on a thread of
// its own, with a deadline per target and for the whole read: a hung owner costs at most the
// deadline (Qt's own clipboard waits seconds per read and cannot be bounded). Large data comes
// in the owner's chunks (INCR) up to a size cap. The window system's bookkeeping targets and the
// text aliases Qt regenerates are left out; the text is the owner's UTF8_STRING, and its
// text/plain;charset=utf-8 keeps the owner's bytes.
class X11SelectionReader {
public:
    static constexpr auto kTargetTimeout = std::chrono::milliseconds(250);
    static constexpr auto kTotalTimeout = std::chrono::milliseconds(1000);
    static constexpr size_t kSizeCapBytes = size_t(64) << 20;
    // Real owners offer a few dozen formats; more is an owner we do not take.
    static constexpr size_t kTargetCap = 1000;
    // How long the reader, when it goes, waits for its reads and drains to stop.
    static constexpr auto kStopBound = std::chrono::milliseconds(1000);

    struct Limits {
        // How long an answer or the next chunk may take.
        std::chrono::milliseconds perTarget = kTargetTimeout;
        std::chrono::milliseconds total = kTotalTimeout;
        size_t sizeCapBytes = kSizeCapBytes;
    };

    // `displayName` as XOpenDisplay takes it (empty: $DISPLAY); `selection` names the selection
    // read (PRIMARY holds what is selected in terminals).
    explicit X11SelectionReader(std::string displayName = {}, std::string selection = "CLIPBOARD");
    // Stops the reads and drains still under way and waits for their threads, at most
    // `kStopBound`: nothing they use may go before them when the program quits.
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // The owner's item; no items when nobody owns the clipboard. Whatever could not be read in
    // time or within the cap makes the snapshot incomplete.
    PasteboardSnapshot read(Limits limits) const;
    PasteboardSnapshot read() const { return read(Limits{}); }

private:
    struct Threads;

    std::string displayName_;
    std::string selection_;
    std::shared_ptr<Threads> threads_;
};

} // namespace platform
