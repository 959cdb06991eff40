#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// An application that shows an ordinary window.
struct RunningApplication {
    // The desktop-file id without ".desktop", else the application id or window class the
    // window carries; nullopt when it carries none.
    std::optional<std::string> id;
    // The desktop entry's name, else the window class; may be empty.
    std::string name;
    // The process of its first window, when the window tells.
    std::optional<int32_t> pid;

    bool operator==(const RunningApplication&) const = default;
};

// The applications with ordinary windows, as the window system lists them. Main thread.
class ApplicationList {
public:
    virtual ~ApplicationList() = default;

    // One per application, in the order the window system first lists their windows.
    virtual std::vector<RunningApplication> runningApplications() = 0;
};

// The process's list: EWMH on X11, or what a test installed (nullptr restores).
ApplicationList& applicationList();
void installApplicationList(ApplicationList* list);

} // namespace platform
