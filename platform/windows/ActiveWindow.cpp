#include "platform/windows/ActiveWindow.h"

#include "platform/windows/sim/SimActiveWindow.h"

namespace platform {
namespace {

ActiveWindow*& installed()
{
    static ActiveWindow* window = nullptr;
    return window;
}

} // namespace

ActiveWindow& activeWindow()
{
    if (ActiveWindow* window = installed())
        return *window;
    static sim::SimActiveWindow none;
    return none;
}

void installActiveWindow(ActiveWindow* window) { installed() = window; }

} // namespace platform
