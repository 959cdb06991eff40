/*
 * Plays the front application against the simulated pasteboard, accessibility and window, which it
 * holds by reference and which must outlive it. A key press is recorded at once, while its effect
 * on the pasteboard follows from a main loop timer.
 */
#include "platform/sim/VirtualFrontApplication.h"

namespace platform::sim {

VirtualFrontApplication::VirtualFrontApplication(SimPasteboard& pasteboard, SimAccessibility& accessibility,
    SimActiveWindow& window, FrontApplication identity)
    : pasteboard_(pasteboard)
    , accessibility_(accessibility)
    , window_(window)
{
    if (identity.pid)
        focused->pid = *identity.pid;
    refocus();
    window_.activate(std::move(identity));
}

VirtualFrontApplication::~VirtualFrontApplication()
{
    accessibility_.focused = nullptr;
    window_.activate(std::nullopt);
}

void VirtualFrontApplication::refocus() { accessibility_.focused = focused; }

void VirtualFrontApplication::press(Shortcut shortcut, bool terminal)
{
    presses.push_back({shortcut, terminal});
    if (shortcut == Shortcut::copy) {
        // `copies` is read when the timer fires, so a change made during the delay still decides
        // what is written.
        pending_.push_back(base::mainLoop().postAfter(copyDelay, [this] {
            if (copies)
                pasteboard_.write({*copies});
        }));
    } else {
        // A clipboard without text adds an empty string, so each completed paste leaves an entry.
        pending_.push_back(base::mainLoop().postAfter(
            pasteDelay, [this] { pasted.push_back(pasteboard_.data(Pasteboard::kTextType).value_or("")); }));
    }
}

} // namespace platform::sim
