#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Xlib's macros stay out of our headers.
struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// Whether the selection `selection` (PRIMARY, CLIPBOARD) is held by the active window, one of its
// child windows or another window of its program: a terminal holds its selection from the window
// that draws the text, or from a hidden one of its toolkit.
bool selectionHeldByActiveWindow(Display* display, const std::string& selection);

// The server time at which the owner of `selection` took it, as the owner tells (its TIMESTAMP);
// none when nobody owns it or the owner does not tell within `timeout`. Asked on a connection of
// its own to the server of `display`, so that no reply is lost to the reader of that one.
std::optional<uint32_t> selectionTime(
    Display* display, const std::string& selection, std::chrono::milliseconds timeout);

} // namespace platform
