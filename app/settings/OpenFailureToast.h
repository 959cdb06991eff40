#pragma once

#include <string>

namespace platform {
struct OpenResult;
}

namespace lexora {

// What a settings control hands to the desktop to open.
enum class OpenedItem { folder, file, link };

// When nothing opened `target`: a toast tells the user why in a few words, and the log names the
// control and the desktop's reason. Nothing happens when it opened.
void showOpenFailure(
    const platform::OpenResult& result, OpenedItem item, const std::string& control, const std::string& target);

} // namespace lexora
