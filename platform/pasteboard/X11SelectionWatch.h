#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Xlib's macros stay out of our headers.
struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// Who owns a selection and since when, as the X server tells it (XFixes), on a connection of its
// own: a program that takes the clipboard is known here even while the main loop has not turned.
// Main thread.
class X11SelectionWatch {
public:
    struct Owner {
        unsigned long window = 0;
        // The server time it took the selection; 0 when it took it before the watch began.
        unsigned long time = 0;

        bool operator==(const Owner&) const = default;
    };

    // `displayName` as XOpenDisplay takes it (empty: $DISPLAY).
    explicit X11SelectionWatch(const std::string& displayName = {}, const std::string& selection = "CLIPBOARD");
    ~X11SelectionWatch();
    X11SelectionWatch(const X11SelectionWatch&) = delete;
    X11SelectionWatch& operator=(const X11SelectionWatch&) = delete;

    // The owner now: one round trip, after which every change the server made before it is known.
    // A window of 0 without an owner or without a connection.
    Owner current();
    // Whether the server answers: without it, `current` knows no owner.
    bool watching() const;
    // The connection, to be watched for changes as they come; -1 without one.
    int fd() const;
    // Takes in the changes that have arrived, without waiting: none are left piling up.
    void takeChanges();
    // The windows `ours` claims are this process's.
    void setOurs(std::function<bool(unsigned long window)> ours) { ours_ = std::move(ours); }
    // How often another window took the selection from one of ours at the very time we took it:
    // the server takes such a take, the program that held the selection may ignore it.
    int64_t tiedTakes() const { return tiedTakes_; }

private:
    Display* display_ = nullptr;
    unsigned long selection_ = 0;
    int fixesEvent_ = -1;
    Owner owner_;
    std::function<bool(unsigned long window)> ours_;
    int64_t tiedTakes_ = 0;
};

} // namespace platform
