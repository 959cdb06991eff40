#pragma once

#include "core/detect/TextAnalysis.h"

#include <string_view>

namespace lexora {

class DataDetector;

// Decides what a short text is, for the panel's smart items. Stateless apart from the shared
// data detector, built on first use; any thread.
namespace TextDetector {

TextAnalysis analyze(std::string_view text);
// Whether `text` is made only of calculator characters and reads as arithmetic rather than as a
// date or a phone number written with hyphens.
bool looksLikeMath(std::string_view text);
// Builds the data detector and runs it once, so the first panel opening does not pay for it.
void warmUp();

// The shared data detector (none if it could not be built).
const DataDetector* detector();

} // namespace TextDetector
} // namespace lexora
