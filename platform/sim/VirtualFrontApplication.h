#pragma once

#include "base/MainLoop.h"
#include "platform/accessibility/sim/SimAccessibility.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/windows/sim/SimActiveWindow.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::sim {

// The application in front of the simulated desktop: it has a name, a focused text element
// that accessibility reads, and answers the copy and paste shortcuts after chosen delays.
// Construction brings it to the front; destruction leaves no front application.
class VirtualFrontApplication {
public:
    VirtualFrontApplication(SimPasteboard& pasteboard, SimAccessibility& accessibility,
        SimActiveWindow& window, FrontApplication identity);
    ~VirtualFrontApplication();

    enum class Shortcut { copy, paste };
    // What the program's key sender would post; `terminal` tells Ctrl+Shift from Ctrl.
    void press(Shortcut shortcut, bool terminal);

    // The focused element; nullptr: nothing focused.
    std::shared_ptr<SimAccessibleElement::State> focused = std::make_shared<SimAccessibleElement::State>();
    // What a copy writes; none: the copy does nothing (no selection).
    std::optional<PasteboardItem> copies;
    std::chrono::milliseconds copyDelay{0};
    std::chrono::milliseconds pasteDelay{0};

    struct Press {
        Shortcut shortcut;
        bool terminal;
        bool operator==(const Press&) const = default;
    };
    std::vector<Press> presses;
    // The text each paste took from the clipboard.
    std::vector<std::string> pasted;

    // Puts `focused` under accessibility again after a test replaced it.
    void refocus();

private:
    SimPasteboard& pasteboard_;
    SimAccessibility& accessibility_;
    SimActiveWindow& window_;
    std::vector<std::unique_ptr<base::Timer>> pending_;
};

} // namespace platform::sim
