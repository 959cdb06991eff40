#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

// Formatted text as the adapters (HTML, RTF, accessibility) hand it over: UTF-16 text and runs
// of attributes covering it in order. List items carry their marker in the text the way text
// systems write it: a tab, the marker and a tab at the start of the paragraph.
struct AttributedText {
    struct Attributes {
        // The point size the run's font names; none when the run names no font.
        std::optional<double> fontSize;
        bool bold = false;
        bool italic = false;
        bool monospace = false;
        bool strike = false;
        std::optional<std::string> link;
        // The paragraph's nested lists, outermost first; true for a numbered list. Adapters keep
        // at most kMaxListDepth: a document may name any depth, and every line repeats it.
        std::vector<bool> lists;

        bool operator==(const Attributes&) const = default;
    };

    struct Run {
        size_t length = 0; // UTF-16 units
        Attributes attributes;

        bool operator==(const Run&) const = default;
    };

    static constexpr size_t kMaxListDepth = 9;

    std::u16string text;
    std::vector<Run> runs;

    // Appends `text` (UTF-8) with `attributes`, joining it to the last run when they are equal.
    void append(std::string_view text, const Attributes& attributes);
    void append(std::u16string_view text, const Attributes& attributes);

    bool operator==(const AttributedText&) const = default;
};

// Traits read from a font's name, for sources that give only the name (accessibility).
struct FontTraits {
    bool bold = false;
    bool italic = false;
    bool monospace = false;
};
FontTraits fontTraitsFromName(std::string_view name);

} // namespace lexora
