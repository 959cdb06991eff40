#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// Reads the CLIPBOARD selection of another program on a connection of its own, on a thread of
// its own, with a deadline per target and for the whole read: a hung owner costs at most the
// deadline (Qt's own clipboard waits seconds per read and cannot be bounded). Large data comes
// in the owner's chunks (INCR) up to a size cap. The window system's bookkeeping targets and
// text aliases are left out; the text comes under the UTF-8 text type.
class X11SelectionReader {
public:
    static constexpr auto kTargetTimeout = std::chrono::milliseconds(250);
    static constexpr auto kTotalTimeout = std::chrono::milliseconds(1000);
    static constexpr size_t kSizeCapBytes = size_t(64) << 20;

    struct Limits {
        // How long an answer or the next chunk may take.
        std::chrono::milliseconds perTarget = kTargetTimeout;
        std::chrono::milliseconds total = kTotalTimeout;
        size_t sizeCapBytes = kSizeCapBytes;
    };

    // `displayName` as XOpenDisplay takes it (empty: $DISPLAY); `selection` names the selection
    // read (PRIMARY holds what is selected in terminals).
    explicit X11SelectionReader(std::string displayName = {}, std::string selection = "CLIPBOARD");

    // The owner's item; no items when nobody owns the clipboard. Whatever could not be read in
    // time or within the cap makes the snapshot incomplete.
    PasteboardSnapshot read(Limits limits) const;
    PasteboardSnapshot read() const { return read(Limits{}); }

private:
    std::string displayName_;
    std::string selection_;
};

} // namespace platform
