/*
 * Keeps one process-wide watcher pointer without owning it, and falls back to a simulated window
 * while none is installed or after nullptr is installed.
 */
#include "platform/windows/ActiveWindow.h"

#include "platform/windows/sim/SimActiveWindow.h"

namespace platform {
namespace {

ActiveWindow*& installedActiveWindow()
{
    static ActiveWindow* window = nullptr;
    return window;
}

} // namespace

ActiveWindow& activeWindow()
{
    if (ActiveWindow* window = installedActiveWindow())
        return *window;
    static sim::SimActiveWindow none;
    return none;
}

void installActiveWindow(ActiveWindow* window) { installedActiveWindow() = window; }

} // namespace platform
