#pragma once

#include "core/snippets/Snippet.h"

#include <optional>
#include <string>
#include <vector>

namespace lexora {

// Remembers the last characters typed and says when they end with an enabled snippet's keyword.
// Characters are grapheme clusters compared by canonical equivalence; case matters. Pure: the
// keyboard tap feeds it and acts on its answers.
class SnippetMatcher {
public:
    SnippetMatcher() = default;
    explicit SnippetMatcher(const std::vector<Snippet>& snippets) { update(snippets); }

    // Keeps the enabled snippets with a keyword, longest keyword first (stable); the buffer stays.
    void update(const std::vector<Snippet>& snippets);
    // Appends one key's text; the snippet whose keyword now ends the typed text (the buffer is
    // emptied then), or nullopt.
    std::optional<Snippet> type(const std::string& text);
    void backspace();
    void reset() { buffer_.clear(); }

    const std::string& buffer() const { return buffer_; }
    const std::vector<Snippet>& snippets() const { return snippets_; }
    size_t maxKeywordLength() const { return maxKeywordLength_; }

private:
    struct Keyword {
        std::string composed; // NFC, for a quick byte test before the exact one
        size_t length; // characters
    };

    static constexpr size_t kBufferSlackBytes = 64;

    std::string buffer_; // kept in NFC, at most maxBufferBytes_
    std::vector<Snippet> snippets_;
    std::vector<Keyword> keywords_;
    size_t maxKeywordLength_ = 0;
    size_t maxBufferBytes_ = 0;
};

} // namespace lexora
