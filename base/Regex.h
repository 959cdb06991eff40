#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// An ICU regular expression over UTF-8 text. Patterns use ICU syntax exactly as written.
// Offsets in matches are byte offsets into the searched text. Safe to share between threads.
class Regex {
public:
    struct Options {
        bool caseInsensitive = false;
        bool multiline = false; // ^ and $ at line breaks
        bool dotAll = false;    // . matches line breaks
    };
    struct Group {
        size_t offset = 0;
        size_t length = 0;
        bool matched = false;
    };
    struct Match {
        std::vector<Group> groups; // [0] is the whole match
        std::string_view group(std::string_view text, size_t index) const;
        size_t offset() const { return groups[0].offset; }
        size_t length() const { return groups[0].length; }
    };

    // Throws `base::Error` when the pattern does not compile. (Two constructors rather than a
    // defaulted `Options` argument: GCC rejects `= {}` for a nested type with member initialisers.)
    explicit Regex(std::string_view pattern);
    Regex(std::string_view pattern, Options options);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool search(std::string_view text) const;            // anywhere
    bool matchesWhole(std::string_view text) const;      // all of it
    std::optional<Match> firstMatch(std::string_view text) const;
    std::vector<Match> allMatches(std::string_view text) const;
    // `replacement` uses ICU's "$1" references.
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace base
