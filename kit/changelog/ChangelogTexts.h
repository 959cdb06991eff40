#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The changelog module's user-visible texts: English keys, Russian when the locale's language is
// Russian, the key itself otherwise. "%1", "%2" mark placeholders.
std::string changelogText(std::string_view key);

} // namespace orvane
