#pragma once

#include "core/layout/KeyStroke.h"

#include <optional>
#include <string>

namespace lexora {

// One keystroke as the switcher records it: the stroke (none for text that did not come from a
// known key), the text it produced, the layout it was typed in (or converted into) and how many
// characters it occupies on screen.
struct TypedKey {
    std::optional<KeyStroke> stroke;
    std::string text;
    std::string layoutID;
    int screenLength = 0;

    TypedKey() = default;
    // Without `screenLength` the key occupies as many characters as its text has.
    TypedKey(std::optional<KeyStroke> stroke, std::string text, std::string layoutID,
        std::optional<int> screenLength = std::nullopt);

    // A non-empty text made only of whitespace.
    bool isWhitespace() const;

    // Texts compare by canonical equivalence.
    bool operator==(const TypedKey& other) const;
};

// Whether two texts are canonically equivalent.
bool sameText(std::string_view a, std::string_view b);

} // namespace lexora

template <> struct std::hash<lexora::TypedKey> {
    size_t operator()(const lexora::TypedKey& key) const noexcept;
};
