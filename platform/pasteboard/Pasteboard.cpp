#include "platform/pasteboard/Pasteboard.h"

#include "platform/pasteboard/sim/SimPasteboard.h"

namespace platform {
namespace {

Pasteboard*& installed()
{
    static Pasteboard* pasteboard = nullptr;
    return pasteboard;
}

} // namespace

Pasteboard& pasteboard()
{
    if (Pasteboard* board = installed())
        return *board;
    // Until a real clipboard is installed the program talks to a private one.
    static sim::SimPasteboard fallback;
    return fallback;
}

void installPasteboard(Pasteboard* pasteboard) { installed() = pasteboard; }

} // namespace platform
