#pragma once

#include "core/layout/TypedKey.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// A half-open range of key indices.
struct KeyRange {
    size_t lowerBound = 0;
    size_t upperBound = 0;
    size_t size() const { return upperBound - lowerBound; }
    bool empty() const { return upperBound == lowerBound; }
    bool operator==(const KeyRange&) const = default;
};

// The switcher's bounded memory of what was just typed, one key per keystroke, oldest first.
// Ranges and start indices must lie within the buffer.
class TypedBuffer {
public:
    explicit TypedBuffer(int maxLength);

    std::vector<TypedKey> keys;
    int maxLength = 0;
    int droppedCount = 0;

    bool isEmpty() const { return keys.empty(); }
    bool endsWithWhitespace() const;
    std::string text() const;
    std::string text(KeyRange range) const;
    std::span<const TypedKey> keysIn(KeyRange range) const;
    std::vector<KeyRange> wordRanges() const;
    std::optional<KeyRange> lastWordRange() const;
    // The one layout id of the keys of the range that have a stroke; none for none or several.
    std::optional<std::string> layoutID(KeyRange range) const;

    void append(TypedKey key);
    void appendDeadKeyPair(KeyStroke dead, std::optional<KeyStroke> next, bool isSpace,
        std::string_view composed, const std::string& layoutID);
    void backspace();
    // The keys whose texts make up `text` on screen, matched at key boundaries from the back.
    std::optional<std::vector<TypedKey>> keysProducing(std::string_view text) const;
    std::string screenText(size_t from) const;
    int screenLength(size_t from) const;
    void markTyped(size_t from);
    void replace(KeyRange range, std::span<const TypedKey> with);
    void reset();

    // Whether the text before the caret ends with the expected text, whitespace at the ends aside.
    static bool screenMatches(std::string_view before, std::string_view expected);

    bool operator==(const TypedBuffer&) const = default;
};

} // namespace lexora
