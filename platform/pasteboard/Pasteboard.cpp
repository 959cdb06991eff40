#include "platform/pasteboard/Pasteboard.h"

#include "platform/pasteboard/sim/SimPasteboard.h"

namespace platform {
namespace {

Pasteboard*& installedPasteboard()
{
    static Pasteboard* pasteboard = nullptr;
    return pasteboard;
}

} // namespace

std::optional<std::string> Pasteboard::data(const std::string& type)
{
    auto all = items();
    if (all.empty())
        return std::nullopt;
    auto it = all.front().find(type);
    if (it == all.front().end())
        return std::nullopt;
    return it->second;
}

Pasteboard& pasteboard()
{
    if (Pasteboard* board = installedPasteboard())
        return *board;
    // Until a real clipboard is installed the program talks to a private one.
    static sim::SimPasteboard fallback;
    return fallback;
}

void installPasteboard(Pasteboard* pasteboard) { installedPasteboard() = pasteboard; }

} // namespace platform
