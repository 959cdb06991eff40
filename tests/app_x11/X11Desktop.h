#pragma once

#include "platform/events/ExpectedEventQueue.h"
#include "platform/keys/X11KeySender.h"
#include "tests/platform_x11/X11TestEnvironment.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct _XDisplay;
typedef struct _XDisplay Display;

namespace test {

// The colour of one pixel of the screen, 0xRRGGBB (0 when it cannot be read).
uint32_t rootPixel(Display* display, int x, int y);

// Brings the newest window of class `windowClass` (WM_CLASS) in front once the manager lists it,
// asking as a pager does: whether a manager focuses a new window on its own depends on its
// focus-stealing rules. The window, or none when it was not listed or not activated in time.
std::optional<unsigned long> activateClientOfClass(Display* display, const std::string& windowClass,
    double seconds = 30);

// What the paste-back tests share: a connection of the test's own, the paste sink in front, and
// the clipboard's shortcuts sent through the XTest key sender.
class X11Desktop {
public:
    X11Desktop();
    ~X11Desktop();

    // False, with the reason, when a component is missing.
    bool isReady() const { return ready_; }
    const std::string& missing() const { return missing_; }

    Display* display() const { return display_; }
    unsigned long sinkWindow() const { return sinkWindow_; }
    // The sink's text, its lines joined by spaces.
    std::string sinkText();
    // Waits until the sink's text is `expected`.
    bool sinkShows(const std::string& expected, double seconds = 5);
    // The colour of one pixel of the screen, 0xRRGGBB.
    uint32_t pixel(int x, int y);

private:
    Display* display_ = nullptr;
    std::unique_ptr<ChildProcess> sink_;
    unsigned long sinkWindow_ = 0;
    platform::ExpectedEventQueue expected_;
    std::unique_ptr<platform::X11KeySender> sender_;
    bool ready_ = false;
    std::string missing_;
};

} // namespace test
