#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <chrono>
#include <string>

namespace platform {

// Reads the CLIPBOARD selection of another program on a connection of its own, on a thread of
// its own, with a deadline per target and for the whole read: a hung owner costs at most the
// deadline (Qt's own clipboard waits seconds per read and cannot be bounded). The window
// system's bookkeeping targets and text aliases are left out; the text comes under the UTF-8
// text type.
class X11SelectionReader {
public:
    static constexpr auto kTargetTimeout = std::chrono::milliseconds(250);
    static constexpr auto kTotalTimeout = std::chrono::milliseconds(1000);

    // `displayName` as XOpenDisplay takes it (empty: $DISPLAY).
    explicit X11SelectionReader(std::string displayName = {});

    // The owner's item; empty when nobody owns the clipboard or it does not answer in time.
    std::vector<PasteboardItem> read(std::chrono::milliseconds perTarget = kTargetTimeout,
        std::chrono::milliseconds total = kTotalTimeout) const;

private:
    std::string displayName_;
};

} // namespace platform
