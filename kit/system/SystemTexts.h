#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The system module's own user-visible texts: English source texts as keys, translated for the
// language of the current locale like the diagnostics module's; a key without a translation
// shows as written.
std::string systemText(std::string_view key);

} // namespace orvane
