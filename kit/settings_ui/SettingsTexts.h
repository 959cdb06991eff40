#pragma once

#include <string>
#include <string_view>

namespace orvane::SettingsTexts {

// The kit's own user-visible texts: English keys, translated for the language of the current
// locale (or the one given); a key without a translation shows as written.
std::string localized(std::string_view key);
std::string localized(std::string_view key, std::string_view language);

// "Step %lld of %lld" with its two numbers, in order.
std::string stepCounter(long long step, long long count);
std::string stepCounter(long long step, long long count, std::string_view language);

// "Version %1" with the version text.
std::string versionLine(std::string_view version);

} // namespace orvane::SettingsTexts
