#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lexora {

// Text matching for the panel's searches: texts are folded once, then compared byte for byte,
// and a match counts only when it begins and ends on character boundaries, so "e" is never
// found inside "é" in any of its forms.
namespace SearchText {

// Lower-cased with the locale-independent mapping, then in NFC: canonically equivalent texts
// fold to the same bytes.
std::string folded(std::string_view text);
// The same into `out`, whose buffer a caller folding many texts reuses.
void foldInto(std::string& out, std::string_view text);

// Whether `offset` (a code-point boundary) lies between two characters of `text`.
bool isCharacterBoundary(std::string_view text, size_t offset);
// Whether `text` holds `part` at `offset` as a run of whole characters. Both are folded.
bool hasAt(std::string_view text, std::string_view part, size_t offset);
bool startsWith(std::string_view text, std::string_view part);
bool contains(std::string_view text, std::string_view part);

} // namespace SearchText
} // namespace lexora
