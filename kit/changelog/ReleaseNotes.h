#pragma once

#include "kit/changelog/Changelog.h"

#include <string>
#include <vector>

namespace orvane {

// Release notes of the given releases, in the order given: one self-contained HTML page, or
// plain text. `english` picks the fixed words.
namespace ReleaseNotes {

std::string html(const std::vector<Changelog::Release>& releases, bool english);
std::string text(const std::vector<Changelog::Release>& releases, bool english);

} // namespace ReleaseNotes
} // namespace orvane
